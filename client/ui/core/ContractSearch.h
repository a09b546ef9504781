#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class BoardGroups;

// The keyboard search over every contract of the board. A typed text (letters and digits, any
// case) finds, best first: the contract whose code it is, codes that start with it, names whose
// pinyin initials start with it (原油 is "YY"), names that contain it; within each kind the
// board's order. Built once per contract list; each search reads every contract once.
class ContractSearch {
  public:
    struct Hit {
        std::string code;
        std::string name;  // GBK
    };

    void rebuild(const BoardGroups& groups);
    std::vector<Hit> find(std::string_view typed, std::size_t limit) const;
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        std::string code;
        std::string name;
        std::string codeKey;      // upper case
        std::string initials;     // upper case
        std::string nameLetters;  // upper-case ASCII of the name, other characters as '\1'
    };
    std::vector<Entry> entries_;
};

}  // namespace ui
