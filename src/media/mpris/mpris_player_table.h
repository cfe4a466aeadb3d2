#pragma once

#include "mirror_table.h"
#include "mpris_player.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace nowstrip {

// The players the mirror knows, found by bus name, by owner and in join order, so that news of
// one player costs the same however many players there are.
class MprisPlayerTable {
public:
    using Table = MirrorTable<QString, MprisPlayer>;
    using Entry = Table::Entry;

    Entry* find(const QString& name) { return table.find(name); }
    Entry* find(const QString& name, quint64 generation) { return table.find(name, generation); }
    // Replaces any entry of the same name.
    Entry& add(MprisPlayer player);
    void erase(const QString& name);
    void clear();
    std::vector<QString> names() const { return table.keys(); }

    bool owns_a_player(const QString& owner) const {
        return names_by_owner.find(owner) != names_by_owner.end();
    }
    // Calls `visit(entry)` for each name that the connection owns.
    template <typename Visit> void for_each_owned_by(const QString& owner, Visit visit) {
        const auto [first, last] = names_by_owner.equal_range(owner);
        for (auto it = first; it != last; ++it)
            visit(*it->second);
    }

    bool start_read(Entry& entry) { return table.start_read(entry); }
    void read_answered(Entry& entry, bool good, qint64 now) {
        table.read_answered(entry, good, now);
    }
    static bool read_due(const Entry& entry, qint64 now, qint64 age) {
        return Table::read_due(entry, now, age);
    }
    // The entry changed since the last view.
    void touch(Entry& entry) { table.touch(entry); }
    // Whether every player's first read has been answered, or has failed.
    bool all_read() const { return table.all_read(); }
    // Every player in join order; only those touched since the last view are copied anew.
    std::vector<std::shared_ptr<const MprisPlayer>> view();

private:
    Table table;
    std::map<std::vector<qulonglong>, Entry*> by_join_order;
    std::multimap<QString, Entry*> names_by_owner;
};

} // namespace nowstrip
