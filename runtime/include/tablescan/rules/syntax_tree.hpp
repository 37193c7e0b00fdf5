// The syntax tree a pattern is parsed into, which the automaton's positions are built from.
#ifndef TABLESCAN_RULES_SYNTAX_TREE_HPP
#define TABLESCAN_RULES_SYNTAX_TREE_HPP

#include "byte_set.hpp"
#include "dynamic_array.hpp"

namespace tablescan::rules {

enum class node_kind { bytes, concat, alternation, repeat };

// One node of a syntax tree. A repetition with max -1 has no upper bound: "*" is {0,}, "+" is
// {1,}, "?" is {0,1}.
struct syntax_node {
    node_kind kind = node_kind::bytes;
    int left = -1;   // concat, alternation: first operand; repeat: the operand
    int right = -1;  // concat, alternation: second operand
    byte_set set{};  // bytes: the byte values it matches
    int min = 0;
    int max = 0;
    bool negated = false;  // bytes: written as a negated set, "[^...]"
};

struct syntax_tree {
    dynamic_array<syntax_node> nodes;
    int root = -1;
};

}  // namespace tablescan::rules

#endif
