// Name caches: case-insensitive recognition of names (month and weekday
// names, era names) at the start of a text.
//
// A cache is a tree of character nodes in lower case. A node's next_char
// starts the list of nodes for the following position; alternative links the
// nodes of one position. A terminal node ends a cached name and holds its
// value. The empty name, which no node can stand for, is kept in the cache
// record itself. Every node comes from slots 13 and 8.
//
// Cost: adding or matching a name of n characters walks at most n lists of
// alternatives (at most 256 entries each for the multibyte form).
#include "gls/mb.h"
#include "gls/util.h"
#include "tarnwick/primitives.h"

namespace tarnwick::gls::util {

template <typename Char>
struct CacheNode {
    Char ch;  // lower case, never 0
    bool terminal;
    int value;  // valid when terminal
    CacheNode *next_char;
    CacheNode *alternative;
};

template <typename Char>
struct CacheRecord {
    CacheNode<Char> *root;
    bool has_empty;
    int empty_value;  // valid when has_empty
};

}  // namespace tarnwick::gls::util

struct gl_mb_cache : tarnwick::gls::util::CacheRecord<unsigned char> {};
struct gl_wc_cache : tarnwick::gls::util::CacheRecord<gl_wchar_t> {};

namespace tarnwick::gls::util {
namespace {

// Lower case of one character by the locale's case mapping; without a
// locale, bytes follow the library's table and wide characters fold only
// A-Z. Bytes of a multibyte locale fold only when they are whole characters
// whose lower case is one byte as well.
unsigned char fold(gl_locale_t *loc, unsigned char c) noexcept {
    if (loc == nullptr) return _qx2lowmap[c];
    if (mb::single_byte(*loc)) return loc->sb_lower[c];
    const gl_wchar_t to = _gl_im_towlower(loc, c);
    return to <= 0xFF && mb::encoded_length(*loc, to) == 1 &&
                   find_key(*loc->ctype->chars, &c, 1) != nullptr
               ? static_cast<unsigned char>(to)
               : c;
}

gl_wchar_t fold(gl_locale_t *loc, gl_wchar_t c) noexcept {
    if (loc == nullptr) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    return _gl_im_towlower(loc, c);
}

template <typename Char, typename Record>
bool add_name(gl_locale_t *loc, Record **cache, const Char *name, int value) noexcept {
    using Node = CacheNode<Char>;
    if (cache == nullptr || name == nullptr) return false;
    if (*cache == nullptr) {
        auto *fresh = static_cast<Record *>(alloc(sizeof(Record)));
        if (fresh == nullptr) return false;
        fresh->root = nullptr;
        fresh->has_empty = false;
        fresh->empty_value = 0;
        *cache = fresh;
    }
    Record *rec = *cache;
    if (name[0] == 0) {
        rec->has_empty = true;
        rec->empty_value = value;
        return true;
    }
    Node **level = &rec->root;
    Node *node = nullptr;
    for (const Char *p = name; *p != 0; ++p) {
        Char c = fold(loc, static_cast<Char>(*p));
        Node **slot = level;
        while (*slot != nullptr && (*slot)->ch != c) slot = &(*slot)->alternative;
        if (*slot == nullptr) {
            auto *fresh = static_cast<Node *>(alloc(sizeof(Node)));
            // Nodes already linked stay: they end no name, so they match nothing.
            if (fresh == nullptr) return false;
            fresh->ch = c;
            fresh->terminal = false;
            fresh->value = 0;
            fresh->next_char = nullptr;
            fresh->alternative = nullptr;
            *slot = fresh;
        }
        node = *slot;
        level = &node->next_char;
    }
    node->terminal = true;
    node->value = value;
    return true;
}

template <typename Char, typename Record>
int match_name(gl_locale_t *loc, const Record *cache, const Char *text, int *value) noexcept {
    using Node = CacheNode<Char>;
    if (cache == nullptr || text == nullptr) return -1;
    const Node *level = cache->root;
    for (int matched = 1; level != nullptr && *text != 0; ++matched, ++text) {
        Char c = fold(loc, static_cast<Char>(*text));
        const Node *node = level;
        while (node != nullptr && node->ch != c) node = node->alternative;
        if (node == nullptr) break;
        if (node->terminal) {
            if (value != nullptr) *value = node->value;
            return matched;
        }
        level = node->next_char;
    }
    if (!cache->has_empty) return -1;
    if (value != nullptr) *value = cache->empty_value;
    return 0;
}

// Frees without recursion (names may be long): the alternative links serve
// as the work list, each node's children spliced in before it is freed.
template <typename Char, typename Record>
void free_cache(Record **cache) noexcept {
    using Node = CacheNode<Char>;
    if (cache == nullptr || *cache == nullptr) return;
    Node *work = (*cache)->root;
    while (work != nullptr) {
        Node *node = work;
        work = node->alternative;
        if (Node *child = node->next_char; child != nullptr) {
            Node *last = child;
            while (last->alternative != nullptr) last = last->alternative;
            last->alternative = work;
            work = child;
        }
        release(node);
    }
    release(*cache);
    *cache = nullptr;
}

}  // namespace

bool cache_add(gl_locale_t *loc, gl_mb_cache_t **cache, const char *name, int value) noexcept {
    return add_name<unsigned char>(loc, cache, reinterpret_cast<const unsigned char *>(name),
                                   value);
}

bool cache_add(gl_locale_t *loc, gl_wc_cache_t **cache, const gl_wchar_t *name,
               int value) noexcept {
    return add_name<gl_wchar_t>(loc, cache, name, value);
}

int cache_match(gl_locale_t *loc, const gl_mb_cache_t *cache, const char *text,
                int *value) noexcept {
    return match_name<unsigned char>(loc, cache, reinterpret_cast<const unsigned char *>(text),
                                     value);
}

int cache_match(gl_locale_t *loc, const gl_wc_cache_t *cache, const gl_wchar_t *text,
                int *value) noexcept {
    return match_name<gl_wchar_t>(loc, cache, text, value);
}

void cache_free(gl_mb_cache_t **cache) noexcept {
    free_cache<unsigned char>(cache);
}

void cache_free(gl_wc_cache_t **cache) noexcept {
    free_cache<gl_wchar_t>(cache);
}

}  // namespace tarnwick::gls::util
