// The parameterised interface ids that winrt_abi.h declares, derived again from their type
// signatures with the runtime's algorithm: a name-based UUID (version 5, SHA-1) in the runtime's
// own namespace over "pinterface({generic id};argument;...)", where a runtime class argument is
// "rc(full name;{its default interface id})" and a boolean "b1". The test provider shares the
// declarations, so nothing else here would notice a wrong digit. Prints one line per interface.

#include "winrt_abi.h"

#include <bcrypt.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace nowstrip::winrt_abi;

namespace {

// The generic interfaces and delegates, and the namespace of the derived ids.
constexpr GUID PINTERFACE_NAMESPACE = {
    0x11f47ad5, 0x7b73, 0x42c0, {0xab, 0xae, 0x87, 0x8b, 0x1e, 0x16, 0xad, 0xee}};
constexpr GUID ASYNC_OPERATION = {
    0x9fc2b0bb, 0xe446, 0x44e2, {0xaa, 0x61, 0x9c, 0xab, 0x8f, 0x63, 0x6a, 0xf2}};
constexpr GUID ASYNC_OPERATION_COMPLETED_HANDLER = {
    0xfcdcf02c, 0xe5d8, 0x4478, {0x91, 0x5a, 0x4d, 0x90, 0xb7, 0x4b, 0x83, 0xa5}};
constexpr GUID VECTOR_VIEW = {
    0xbbe1fa4c, 0xb0e3, 0x4583, {0xba, 0xef, 0x1f, 0x1b, 0x2e, 0x48, 0x3e, 0x56}};
constexpr GUID TYPED_EVENT_HANDLER = {
    0x9de1c534, 0x6ae1, 0x11e0, {0x84, 0xe1, 0x18, 0xa9, 0x05, 0xbc, 0xc5, 0x3f}};

// The result is hashed as part of a signature, so its form matters to the character: lower-case
// hex, zero padded, in braces. That is 38 characters and the terminator, which fits the 40 of the
// buffer. The first two bytes of Data4 form the fourth group, the other six the last.
std::string text(const GUID& id) {
    char out[40];
    std::snprintf(out, sizeof out, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0],
                  id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return out;
}

// Callers pass the class name without its namespace, which is the same for all classes used here.
std::string runtime_class(const char* name, const GUID& default_interface) {
    return std::string("rc(Windows.Media.Control.") + name + ";" + text(default_interface) + ")";
}

// Arguments are joined in the order given, so a handler needs its sender before its event
// arguments. For ASYNC_OPERATION and "b1" the result is
// "pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};b1)".
std::string pinterface(const GUID& generic, const std::vector<std::string>& arguments) {
    std::string signature = "pinterface(" + text(generic);
    for (const auto& argument : arguments)
        signature += ";" + argument;
    return signature + ")";
}

// A name-based UUID hashes its namespace in network byte order, while Windows keeps the first
// three fields as little-endian integers, so copying the struct's memory would give another hash.
// Data1 0x11f47ad5 becomes 11 f4 7a d5; Data4 is a byte array already and is copied as it is.
std::vector<unsigned char> big_endian(const GUID& id) {
    std::vector<unsigned char> bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(id.Data1 >> shift));
    bytes.push_back(static_cast<unsigned char>(id.Data2 >> 8));
    bytes.push_back(static_cast<unsigned char>(id.Data2));
    bytes.push_back(static_cast<unsigned char>(id.Data3 >> 8));
    bytes.push_back(static_cast<unsigned char>(id.Data3));
    bytes.insert(bytes.end(), id.Data4, id.Data4 + 8);
    return bytes;
}

// The digest is a reference to an array of exactly 20 bytes, the size of a SHA-1 hash, so sizeof
// gives the length that BCryptFinishHash expects.
bool sha1(const std::vector<unsigned char>& input, unsigned char (&digest)[20]) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA1_ALGORITHM, nullptr, 0)))
        return false;
    // Stays null if creating the hash fails, which the cleanup below tests.
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The chain stops at the first failure but still falls through to the cleanup. A null buffer
    // of size 0 lets the library allocate the hash object itself. The const_cast is only for the
    // parameter's type; the input is read, not changed.
    bool done = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)) &&
                BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<unsigned char*>(input.data()),
                                              static_cast<ULONG>(input.size()), 0)) &&
                BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
    // The hash goes before the provider it was created from.
    if (hash)
        BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}

// Returns false and leaves id untouched if hashing fails.
bool derive(const std::string& signature, GUID& id) {
    auto input = big_endian(PINTERFACE_NAMESPACE);
    // The signature follows the 16 namespace bytes directly, without a terminator, which would
    // change the hash.
    input.insert(input.end(), signature.begin(), signature.end());
    unsigned char digest[20];
    if (!sha1(input, digest))
        return false;
    // Puts version 5 in the high half of the byte and keeps the low half: 0xab becomes 0x5b. Both
    // masks must come before the fields are assembled, as these bytes end up in Data3 and Data4.
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0f) | 0x50);
    // Sets the top two bits to the standard variant, 10: 0xff becomes 0xbf.
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3f) | 0x80);
    // The reverse of big_endian. The first byte is widened before the shift, as a set top bit
    // moved up by 24 would not fit a signed int.
    id.Data1 = (static_cast<unsigned long>(digest[0]) << 24) | (digest[1] << 16) |
               (digest[2] << 8) | digest[3];
    id.Data2 = static_cast<unsigned short>((digest[4] << 8) | digest[5]);
    id.Data3 = static_cast<unsigned short>((digest[6] << 8) | digest[7]);
    // Takes bytes 8 to 15; the last four of the 20 are dropped, as a UUID has only 16.
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = digest[8 + i];
    return true;
}

} // namespace

int main() {
    const auto manager =
        runtime_class("GlobalSystemMediaTransportControlsSessionManager", IID_MANAGER);
    const auto session = runtime_class("GlobalSystemMediaTransportControlsSession", IID_SESSION);
    const auto properties = runtime_class(
        "GlobalSystemMediaTransportControlsSessionMediaProperties", IID_MEDIA_PROPERTIES);
    // The declared id is held by reference to the header's constant, beside the signature it
    // should follow from.
    struct Declared {
        const char* name;
        const GUID& declared;
        std::string signature;
    };
    const Declared all[] = {
        {"IAsyncOperation<Manager>", IID_ASYNC_MANAGER, pinterface(ASYNC_OPERATION, {manager})},
        {"AsyncOperationCompletedHandler<Manager>", IID_ASYNC_MANAGER_HANDLER,
         pinterface(ASYNC_OPERATION_COMPLETED_HANDLER, {manager})},
        {"IAsyncOperation<MediaProperties>", IID_ASYNC_MEDIA_PROPERTIES,
         pinterface(ASYNC_OPERATION, {properties})},
        {"AsyncOperationCompletedHandler<MediaProperties>", IID_ASYNC_MEDIA_PROPERTIES_HANDLER,
         pinterface(ASYNC_OPERATION_COMPLETED_HANDLER, {properties})},
        {"IAsyncOperation<boolean>", IID_ASYNC_BOOLEAN, pinterface(ASYNC_OPERATION, {"b1"})},
        {"AsyncOperationCompletedHandler<boolean>", IID_ASYNC_BOOLEAN_HANDLER,
         pinterface(ASYNC_OPERATION_COMPLETED_HANDLER, {"b1"})},
        {"IVectorView<Session>", IID_SESSION_VECTOR_VIEW, pinterface(VECTOR_VIEW, {session})},
        {"TypedEventHandler<Manager, SessionsChangedEventArgs>", IID_SESSIONS_CHANGED_HANDLER,
         pinterface(TYPED_EVENT_HANDLER, {manager, runtime_class("SessionsChangedEventArgs",
                                                                 IID_SESSIONS_CHANGED_ARGS)})},
        {"TypedEventHandler<Session, PlaybackInfoChangedEventArgs>",
         IID_PLAYBACK_INFO_CHANGED_HANDLER,
         pinterface(TYPED_EVENT_HANDLER, {session, runtime_class("PlaybackInfoChangedEventArgs",
                                                                 IID_PLAYBACK_INFO_CHANGED_ARGS)})},
        {"TypedEventHandler<Session, MediaPropertiesChangedEventArgs>",
         IID_MEDIA_PROPERTIES_CHANGED_HANDLER,
         pinterface(TYPED_EVENT_HANDLER,
                    {session, runtime_class("MediaPropertiesChangedEventArgs",
                                            IID_MEDIA_PROPERTIES_CHANGED_ARGS)})},
    };
    bool passed = true;
    for (const auto& entry : all) {
        GUID derived{};
        // If hashing fails, the derived id stays all zero and the entry counts as a mismatch.
        const bool same = derive(entry.signature, derived) && IsEqualGUID(derived, entry.declared);
        const auto found = same ? text(derived)
                                : text(derived) + " derived, " + text(entry.declared) + " declared";
        std::printf("%s\t%s\t%s\n", same ? "ok" : "FAIL", entry.name, found.c_str());
        // A mismatch does not end the loop, so one run reports every wrong id.
        passed = passed && same;
    }
    return passed ? 0 : 4;
}
