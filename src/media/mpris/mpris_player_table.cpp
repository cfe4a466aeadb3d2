/*
 * Keeps one owning table and two indexes of raw pointers into it, by join order and by owner;
 * add(), erase() and clear() change all three together, and view() walks the join order.
 */
#include "mpris_player_table.h"

namespace nowstrip {

MprisPlayerTable::Entry& MprisPlayerTable::add(MprisPlayer player) {
    const QString name = player.bus_name;
    erase(name);
    auto& entry = table.add(name, std::move(player));
    by_join_order[entry.value.order] = &entry;
    names_by_owner.emplace(entry.value.owner, &entry);
    return entry;
}

void MprisPlayerTable::erase(const QString& name) {
    Entry* entry = table.find(name);
    if (!entry)
        return;
    // Both indexes are cleaned first, because their keys are read from the entry that the table
    // then drops.
    by_join_order.erase(entry->value.order);
    const auto [first, last] = names_by_owner.equal_range(entry->value.owner);
    for (auto it = first; it != last; ++it) {
        // One connection may own several names, so the entry must match, not just the owner.
        if (it->second == entry) {
            names_by_owner.erase(it);
            break;
        }
    }
    table.erase(name);
}

void MprisPlayerTable::clear() {
    table.clear();
    by_join_order.clear();
    names_by_owner.clear();
}

std::vector<std::shared_ptr<const MprisPlayer>> MprisPlayerTable::view() {
    std::vector<std::shared_ptr<const MprisPlayer>> players;
    players.reserve(by_join_order.size());
    for (auto& [order, entry] : by_join_order)
        players.push_back(table.shown(*entry));
    return players;
}

} // namespace nowstrip
