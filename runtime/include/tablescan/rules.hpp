// Scanners from rules: tablescan::rules::compile turns an ordered list of patterns into a table
// set; tablescan::rule_tables<Rules> is that table set as a type, built at compile time.
#ifndef TABLESCAN_RULES_HPP
#define TABLESCAN_RULES_HPP

#include "rules/compile.hpp"
#include "rules/diagnostic.hpp"

#endif
