#pragma once

#include "mpris_player.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace nowstrip {

// The players the mirror knows, found by bus name, by owner and in join order, so that news of
// one player costs the same however many players there are.
class MprisPlayerTable {
public:
    struct Entry {
        MprisPlayer player;     // as of now
        quint64 generation = 0; // a reply for an earlier owner is dropped
        bool read_pending = false;
        bool read_failed = false;             // the last read failed: read again at the next look
        std::optional<qint64> last_good_read; // ms, on the mirror's clock

    private:
        friend class MprisPlayerTable;
        bool first_read_done = false;
        bool touched = true;
        std::shared_ptr<const MprisPlayer> shown;
    };

    Entry* find(const QString& name);
    // Replaces any entry of the same name.
    Entry& add(MprisPlayer player, quint64 generation);
    void erase(const QString& name);
    void clear();
    std::vector<QString> names() const;

    bool owns_a_player(const QString& owner) const {
        return names_by_owner.find(owner) != names_by_owner.end();
    }
    // Calls `visit(entry)` for each name that the connection owns.
    template <typename Visit> void for_each_owned_by(const QString& owner, Visit visit) {
        const auto [first, last] = names_by_owner.equal_range(owner);
        for (auto it = first; it != last; ++it)
            visit(*it->second);
    }

    // The entry changed since the last view.
    void touch(Entry& entry) { entry.touched = true; }
    void first_read_done(Entry& entry);
    // Whether every player's first read has been answered, or has failed.
    bool all_read() const { return unread == 0; }
    // Every player in join order; only those touched since the last view are copied anew.
    std::vector<std::shared_ptr<const MprisPlayer>> view();

private:
    std::map<QString, Entry> by_name;
    std::map<std::vector<qulonglong>, Entry*> by_join_order;
    std::multimap<QString, Entry*> names_by_owner;
    std::size_t unread = 0;
};

} // namespace nowstrip
