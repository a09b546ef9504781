/*
 * Builds and searches an index of every board contract. rebuild flattens the board groups, in
 * board order, into entries that hold three precomputed keys: the upper-cased code, the pinyin
 * initials of the name and the name's ASCII letters. find upper-cases the typed text and compares
 * it with those keys on each search. Contracts added to the board are found only after rebuild
 * runs again.
 */
#include "client/ui/core/ContractSearch.h"

#include "client/ui/core/BoardGroups.h"
#include "client/ui/core/PinyinInitials.h"

#include <array>
#include <cctype>

namespace ui {
namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// A GBK name's ASCII letters and digits upper-cased; each other character (both bytes of a
// double-byte one, whose second byte may look like a letter) becomes '\1'.
std::string asciiLetters(std::string_view gbkName) {
    std::string out;
    out.reserve(gbkName.size());
    // Skipping the trail byte keeps the output one character per name character: a double-byte
    // character followed by "if" becomes "\1IF", so "IF" still matches inside the name.
    for (std::size_t i = 0; i < gbkName.size(); ++i) {
        const auto byte = static_cast<unsigned char>(gbkName[i]);
        if (byte >= 0x80) {
            out += '\1';
            ++i;
        } else {
            out += static_cast<char>(std::toupper(byte));
        }
    }
    return out;
}

}  // namespace

void ContractSearch::rebuild(const BoardGroups& groups) {
    entries_.clear();
    for (const BoardGroup& group : groups.groups())
        for (const BoardContract& c : group.contracts)
            entries_.push_back({c.contract.code, c.contract.name, upper(c.contract.code),
                                pinyinInitials(c.contract.name), asciiLetters(c.contract.name)});
}

std::vector<ContractSearch::Hit> ContractSearch::find(std::string_view typed,
                                                      std::size_t limit) const {
    const std::string key = upper(typed);
    std::vector<Hit> hits;
    // An empty key would otherwise match every code as a prefix.
    if (key.empty() || limit == 0) return hits;
    // Ranks: 0 the code itself, 1 a code's start, 2 the initials' start, 3 within the name.
    std::array<std::vector<const Entry*>, 4> ranked;
    for (const Entry& e : entries_) {
        int rank = -1;
        // Each entry takes only its best rank, so it appears once. For example, "cu" against code
        // "CU" ranks 0 and against "cu2406" ranks 1.
        if (e.codeKey.starts_with(key))
            rank = e.codeKey.size() == key.size() ? 0 : 1;
        else if (e.initials.starts_with(key))
            rank = 2;
        else if (e.nameLetters.find(key) != std::string::npos)
            rank = 3;
        // No rank can contribute more than limit hits, so extra matches are dropped early, but
        // every entry is still read.
        if (rank >= 0 && ranked[static_cast<std::size_t>(rank)].size() < limit)
            ranked[static_cast<std::size_t>(rank)].push_back(&e);
    }
    for (const auto& entries : ranked)
        for (const Entry* e : entries) {
            // The ranks are joined best first. With limit 3 and ranks holding 1, 2 and 5 entries,
            // the hits are the rank-0 entry and both rank-1 entries.
            if (hits.size() == limit) return hits;
            hits.push_back({e->code, e->name});
        }
    return hits;
}

}  // namespace ui
