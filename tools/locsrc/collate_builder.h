// Builds a CollateCategory statement by statement. Internal to the locale
// source reader, which hands it the statements of an LC_COLLATE section and
// resolves copy and include itself.
//
// The order is kept as a doubly linked list over a vector of nodes, so that
// reorder-after can move an entry in constant time and the builder can be
// copied as plain data. Nodes that moved stay in the vector, unlinked, and
// their weights stay in the pool until finish() compacts it.
//
// A category taken by copy is held as it is and only copied into the list
// when a later statement changes it, so the many locales that copy a large
// collation unchanged share one.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "locale_source.h"
#include "source_lexer.h"

namespace tarnwick::locsrc::detail {

class CollateBuilder {
  public:
    explicit CollateBuilder(std::set<std::string> defines = {}) : defines_(std::move(defines)) {}

    // True while nothing but define/undef has been seen: a copy may then take
    // a cached category as it is.
    bool empty() const noexcept { return empty_; }
    const std::set<std::string> &defines() const noexcept { return defines_; }

    // Starts from a finished category (the result of a copy). Only valid
    // while empty().
    void adopt(std::shared_ptr<const CollateCategory> collate);
    // Whether file's section is already part of the category, and noting
    // that it is from now on. A category that is only an adopted copy keeps
    // the sources of the copy.
    bool has_source(const std::string &file) const;
    void add_source(const std::string &file);

    // True when statements are being skipped by ifdef/else.
    bool skipping() const;

    // Handles one statement other than copy and include. lexer is used for
    // error messages.
    void statement(const std::vector<Token> &tokens, const Lexer &lexer);

    // Checks that no ifdef, ellipsis or order_start is left open and returns
    // the category.
    std::shared_ptr<const CollateCategory> finish(const Lexer &lexer, int end_line);

  private:
    struct Pending {  // an ellipsis line waiting for the entry that ends it
        std::vector<std::vector<Token>> weights;
        char32_t after = 0;
        int line = 0;
        bool active = false;
    };
    struct Condition {
        bool active;        // this branch's lines are read
        bool taken;         // some branch of this ifdef has been read
        bool outer_active;  // the enclosing branch was read
    };

    void materialize();
    CollateSymbol intern(const std::string &name);
    CollateSymbol key_of(const Token &token, const Lexer &lexer);
    std::uint32_t section_of(const std::string &name, std::vector<CollateLevelRule> levels,
                             const Lexer &lexer, int line);
    void keyword(const std::vector<Token> &tokens, const Lexer &lexer);
    void order_start(const std::vector<Token> &tokens, const Lexer &lexer);
    void entry(const std::vector<Token> &tokens, const Lexer &lexer);
    std::vector<std::vector<Token>> split_weights(const std::vector<Token> &tokens,
                                                  std::size_t from, const Lexer &lexer);
    std::uint32_t store_weights(const std::vector<std::vector<Token>> &levels, CollateSymbol key,
                                bool in_ellipsis, const Lexer &lexer, int line);
    void place(CollateSymbol key, std::uint32_t weights, const Lexer &lexer, int line);
    void unlink(std::int32_t node);
    void insert_after(std::int32_t anchor, std::int32_t node);
    void conditional(const std::vector<Token> &tokens, const Lexer &lexer);

    std::shared_ptr<const CollateCategory> base_;  // adopted and not yet changed
    CollateCategory model_;                        // everything but the order
    std::vector<CollateEntry> nodes_;
    std::vector<std::int32_t> next_;
    std::vector<std::int32_t> prev_;
    std::int32_t head_ = -1;
    std::int32_t tail_ = -1;
    std::unordered_map<CollateSymbol, std::int32_t> node_of_;
    std::vector<std::int32_t> section_last_;  // per section, its last node or -1

    std::set<std::string> defines_;
    std::vector<Condition> conditions_;
    bool empty_ = true;
    bool in_order_ = false;    // between order_start and order_end
    bool in_reorder_ = false;  // after reorder-after, until reorder-end
    std::uint32_t section_ = 0;
    std::int32_t cursor_ = -1;  // new entries go after this node (-1: at the front)
    Pending pending_;
};

}  // namespace tarnwick::locsrc::detail
