#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace nowstrip {

// What a mirror keeps of the objects it watches (players, sessions) by key, with the bookkeeping
// of reading them. Every entry has a generation of its own, so that the answer to a read made for
// an entry that has gone since, or been replaced under the same key, is known and dropped. One
// read at a time per entry; a read that fails leaves what the object said before standing and is
// made again at the safety net's next look, as is a good read grown old. A view copies only the
// entries changed since the last one. Used on the mirror's thread alone.
template <typename Key, typename Value> class MirrorTable {
public:
    struct Entry {
        Value value; // as of now
        std::uint64_t generation = 0;
        bool read_pending = false;
        bool read_failed = false;                   // the last read failed
        std::optional<std::int64_t> last_good_read; // ms, on the mirror's clock

    private:
        friend class MirrorTable;
        bool first_read_done = false;
        bool touched = true;
        std::shared_ptr<const Value> shown;
    };

    Entry* find(const Key& key) {
        const auto found = entries.find(key);
        return found == entries.end() ? nullptr : &found->second;
    }
    // The entry, only while it is still the one that had this generation.
    Entry* find(const Key& key, std::uint64_t generation) {
        Entry* entry = find(key);
        return entry && entry->generation == generation ? entry : nullptr;
    }
    // A new entry, replacing any under the same key.
    Entry& add(const Key& key, Value value) {
        erase(key);
        Entry& entry = entries[key];
        entry.value = std::move(value);
        entry.generation = ++last_generation;
        ++unread;
        return entry;
    }
    void erase(const Key& key) {
        const auto found = entries.find(key);
        if (found == entries.end())
            return;
        if (!found->second.first_read_done)
            --unread;
        entries.erase(found);
    }
    void clear() {
        entries.clear();
        unread = 0;
    }
    std::vector<Key> keys() const {
        std::vector<Key> all;
        all.reserve(entries.size());
        for (const auto& [key, entry] : entries)
            all.push_back(key);
        return all;
    }

    // Marks a read as under way; false while an earlier one still is.
    bool start_read(Entry& entry) {
        if (entry.read_pending)
            return false;
        entry.read_pending = true;
        return true;
    }
    // A read's answer came: good (at `now`), or failed, when the values stay as they were.
    void read_answered(Entry& entry, bool good, std::int64_t now) {
        entry.read_pending = false;
        if (!entry.first_read_done) {
            entry.first_read_done = true;
            --unread;
        }
        entry.read_failed = !good;
        if (good)
            entry.last_good_read = now;
    }
    // Whether the safety net reads it again at `now`: its last read failed, or no good read is
    // younger than `age`.
    static bool read_due(const Entry& entry, std::int64_t now, std::int64_t age) {
        return entry.read_failed || !entry.last_good_read || now - *entry.last_good_read >= age;
    }
    // Whether every entry's first read has been answered.
    bool all_read() const { return unread == 0; }
    bool first_read_done(const Entry& entry) const { return entry.first_read_done; }

    // The entry changed since the last view.
    void touch(Entry& entry) { entry.touched = true; }
    // The entry as views show it: the same copy until it is touched.
    std::shared_ptr<const Value> shown(Entry& entry) {
        if (entry.touched || !entry.shown) {
            entry.shown = std::make_shared<const Value>(entry.value);
            entry.touched = false;
        }
        return entry.shown;
    }

private:
    std::map<Key, Entry> entries;
    std::uint64_t last_generation = 0; // never reset: an answer outlives a clear()
    std::size_t unread = 0;
};

} // namespace nowstrip
