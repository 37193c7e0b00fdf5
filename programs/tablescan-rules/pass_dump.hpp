// Printing what one pass of the rule compiler made of a rules file, for tablescan-rules --dump:
// the syntax trees, the blocks, the positions, the automaton before and after minimising, the
// byte classes with the full table, or the packed tables.
#ifndef TABLESCAN_RULES_TOOL_PASS_DUMP_HPP
#define TABLESCAN_RULES_TOOL_PASS_DUMP_HPP

#include <array>
#include <ostream>
#include <string_view>
#include <vector>

#include "rules_file.hpp"
#include "tablescan/rules/compile.hpp"

namespace rules_tool {

// The passes by the names --dump takes, in pipeline order.
inline constexpr std::array<std::string_view, 7> pass_names = {
    "parse", "simplify", "positions", "subsets", "minimise", "classes", "compress"};

// An observer for tablescan::rules::compile that prints the product of the chosen pass.
class pass_dump {
  public:
    pass_dump(std::ostream &out, std::string_view pass, const std::vector<rule_line> &rules)
        : out_(out), pass_(pass), rules_(rules)
    {
    }

    void operator()(const tablescan::rules::parsed_rules &parsed) const;
    void operator()(const tablescan::rules::rule_list &list) const;
    void operator()(const tablescan::rules::position_set &ps) const;
    void operator()(const tablescan::rules::subset_result &subsets) const;
    void operator()(const tablescan::rules::minimal_automaton &minimal) const;
    void operator()(const tablescan::rules::class_table &classes) const;
    void operator()(const tablescan::rules::compiled_tables &tables) const;

  private:
    std::ostream &out_;
    std::string_view pass_;
    const std::vector<rule_line> &rules_;

    void rule_heading(int rule) const;
};

}  // namespace rules_tool

#endif
