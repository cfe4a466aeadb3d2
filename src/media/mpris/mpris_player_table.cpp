#include "mpris_player_table.h"

namespace nowstrip {

MprisPlayerTable::Entry* MprisPlayerTable::find(const QString& name) {
    const auto found = by_name.find(name);
    return found == by_name.end() ? nullptr : &found->second;
}

MprisPlayerTable::Entry& MprisPlayerTable::add(MprisPlayer player, quint64 generation) {
    const QString name = player.bus_name;
    erase(name);
    auto& entry = by_name[name];
    entry.player = std::move(player);
    entry.generation = generation;
    by_join_order[entry.player.order] = &entry;
    names_by_owner.emplace(entry.player.owner, &entry);
    ++unread;
    return entry;
}

void MprisPlayerTable::erase(const QString& name) {
    const auto found = by_name.find(name);
    if (found == by_name.end())
        return;
    Entry& entry = found->second;
    by_join_order.erase(entry.player.order);
    const auto [first, last] = names_by_owner.equal_range(entry.player.owner);
    for (auto it = first; it != last; ++it) {
        if (it->second == &entry) {
            names_by_owner.erase(it);
            break;
        }
    }
    if (!entry.first_read_done)
        --unread;
    by_name.erase(found);
}

void MprisPlayerTable::clear() {
    by_name.clear();
    by_join_order.clear();
    names_by_owner.clear();
    unread = 0;
}

std::vector<QString> MprisPlayerTable::names() const {
    std::vector<QString> all;
    all.reserve(by_name.size());
    for (const auto& [name, entry] : by_name)
        all.push_back(name);
    return all;
}

void MprisPlayerTable::first_read_done(Entry& entry) {
    if (entry.first_read_done)
        return;
    entry.first_read_done = true;
    --unread;
}

std::vector<std::shared_ptr<const MprisPlayer>> MprisPlayerTable::view() {
    std::vector<std::shared_ptr<const MprisPlayer>> players;
    players.reserve(by_join_order.size());
    for (auto& [order, entry] : by_join_order) {
        if (entry->touched) {
            entry->shown = std::make_shared<const MprisPlayer>(entry->player);
            entry->touched = false;
        }
        players.push_back(entry->shown);
    }
    return players;
}

} // namespace nowstrip
