// Account entries: the platform's user, group and shadow databases read with
// the reentrant readers and copied into the library's fixed-size records.
#include "os/accounts.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarnwick::os {
namespace {

// Work area of the reentrant readers: on the stack first, then on the heap,
// doubled while the reader answers ERANGE, up to kMaxSize.
class ReaderBuffer {
  public:
    ReaderBuffer() = default;
    ReaderBuffer(const ReaderBuffer &) = delete;
    ReaderBuffer &operator=(const ReaderBuffer &) = delete;
    ~ReaderBuffer() { std::free(heap_); }

    char *data() noexcept { return heap_ != nullptr ? heap_ : local_; }
    std::size_t size() const noexcept { return size_; }
    // Sizes go 1024, 2048, and so on up to 1 MiB; at that size the buffer refuses to grow. The old
    // contents are not kept, so the caller must read again. A failed malloc leaves the old buffer
    // and size in place.
    [[nodiscard]] bool grow() noexcept {
        if (size_ >= kMaxSize) return false;
        char *bigger = static_cast<char *>(std::malloc(size_ * 2));
        if (bigger == nullptr) return false;
        std::free(heap_);
        heap_ = bigger;
        size_ *= 2;
        return true;
    }

  private:
    static constexpr std::size_t kMaxSize = std::size_t{1} << 20;
    char local_[1024];
    char *heap_ = nullptr;
    std::size_t size_ = sizeof local_;
};

// Runs read(entry, buffer, size, &result) (a getpw*_r or getgr*_r call),
// growing the buffer while it is too small.
template <typename Entry, typename Read>
AccountStatus read_entry(Read read, Entry *entry, ReaderBuffer &buf) noexcept {
    // A zero result with no entry, or any error other than ERANGE, counts as no entry. Only a
    // failure to grow reports kNoMemory.
    for (;;) {
        Entry *result = nullptr;
        int rc = read(entry, buf.data(), buf.size(), &result);
        if (rc == 0) return result != nullptr ? AccountStatus::kFound : AccountStatus::kNoEntry;
        if (rc != ERANGE) return AccountStatus::kNoEntry;
        if (!buf.grow()) return AccountStatus::kNoMemory;
    }
}

// Copies text into a field of size bytes: cut to size - 1, NUL-terminated,
// the rest of the field zero.
void copy_field(char *field, std::size_t size, const char *text) noexcept {
    // size must be at least 1, because the cut is size - 1.
    std::memset(field, 0, size);
    if (text != nullptr) std::memcpy(field, text, strnlen(text, size - 1));
}

template <std::size_t N>
void copy_field(char (&field)[N], const char *text) noexcept {
    copy_field(field, N, text);
}

// Member names must match exactly; a group with no member list lists nobody.
bool lists_member(const group &gr, const char *user) noexcept {
    if (gr.gr_mem == nullptr) return false;
    for (char *const *m = gr.gr_mem; *m != nullptr; ++m) {
        if (std::strcmp(*m, user) == 0) return true;
    }
    return false;
}

// Walks the platform's group database. The enumeration position is process-
// wide, so concurrent walks interfere; that is the platform's limit.
class GroupWalk {
  public:
    // The constructor rewinds the process-wide enumeration and the destructor closes it, so each
    // walk starts at the first group.
    GroupWalk() noexcept { ::setgrent(); }
    GroupWalk(const GroupWalk &) = delete;
    GroupWalk &operator=(const GroupWalk &) = delete;
    ~GroupWalk() { ::endgrent(); }

    // ctx must be a GroupWalk. The group returned lives in entry_ and the buffer, and stays valid
    // only until the next call; null ends the walk on end, error or lack of memory.
    static const group *next(void *ctx) noexcept {
        auto *self = static_cast<GroupWalk *>(ctx);
        for (;;) {
            group *result = nullptr;
            int rc = ::getgrent_r(&self->entry_, self->buf_.data(), self->buf_.size(), &result);
            if (rc == 0 && result != nullptr) return result;
            // On ERANGE the reader stays on the same entry; read it again.
            if (rc != ERANGE || !self->buf_.grow()) return nullptr;
        }
    }

  private:
    group entry_{};
    ReaderBuffer buf_;
};

}  // namespace

// The record is built whole and then assigned, so *out is written only once. Ids are stored as
// int32_t.
void copy_user(const passwd &pw, os_user_t *out) noexcept {
    os_user_t rec;
    copy_field(rec.ou_name, pw.pw_name);
    copy_field(rec.ou_passwd, pw.pw_passwd);
    rec.ou_uid = static_cast<int32_t>(pw.pw_uid);
    rec.ou_gid = static_cast<int32_t>(pw.pw_gid);
    copy_field(rec.ou_home, pw.pw_dir);
    copy_field(rec.ou_shell, pw.pw_shell);
    *out = rec;
}

// Each member takes a 32-byte slot, with names cut to 31 characters. The extra calloc slot stays
// empty and marks the end. The heap array goes out with *out in og_members.
AccountStatus copy_group(const group &gr, os_group_t *out) noexcept {
    std::size_t count = 0;
    if (gr.gr_mem != nullptr) {
        while (gr.gr_mem[count] != nullptr) ++count;
    }
    // calloc leaves every slot, and the closing empty one, zero-filled.
    auto *members = static_cast<char(*)[32]>(std::calloc(count + 1, sizeof(char[32])));
    if (members == nullptr) return AccountStatus::kNoMemory;
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(members[i], gr.gr_mem[i], strnlen(gr.gr_mem[i], sizeof members[i] - 1));
    }
    os_group_t rec;
    copy_field(rec.og_name, gr.gr_name);
    copy_field(rec.og_passwd, gr.gr_passwd);
    rec.og_gid = static_cast<int32_t>(gr.gr_gid);
    rec.og_members = members;
    *out = rec;
    return AccountStatus::kFound;
}

// A null name or out gives kNoEntry; *out is written only on kFound.
AccountStatus user_by_name(const char *name, os_user_t *out) noexcept {
    if (name == nullptr || out == nullptr) return AccountStatus::kNoEntry;
    passwd pw;
    ReaderBuffer buf;
    AccountStatus st = read_entry([name](passwd *e, char *b, std::size_t n,
                                         passwd **r) { return ::getpwnam_r(name, e, b, n, r); },
                                  &pw, buf);
    if (st == AccountStatus::kFound) copy_user(pw, out);
    return st;
}

AccountStatus user_by_uid(uid_t uid, os_user_t *out) noexcept {
    if (out == nullptr) return AccountStatus::kNoEntry;
    passwd pw;
    ReaderBuffer buf;
    AccountStatus st = read_entry([uid](passwd *e, char *b, std::size_t n,
                                        passwd **r) { return ::getpwuid_r(uid, e, b, n, r); },
                                  &pw, buf);
    if (st == AccountStatus::kFound) copy_user(pw, out);
    return st;
}

// The member array is allocated only when the group is found.
AccountStatus group_by_gid(gid_t gid, os_group_t *out) noexcept {
    if (out == nullptr) return AccountStatus::kNoEntry;
    group gr;
    ReaderBuffer buf;
    AccountStatus st = read_entry([gid](group *e, char *b, std::size_t n,
                                        group **r) { return ::getgrgid_r(gid, e, b, n, r); },
                                  &gr, buf);
    if (st != AccountStatus::kFound) return st;
    return copy_group(gr, out);
}

// Looks up the login name when getlogin_r gives a non-empty one, else the real user id. The home
// directory is cut to size - 1 characters.
AccountStatus login_home(char *out, std::size_t size) noexcept {
    if (out == nullptr || size == 0) return AccountStatus::kNoEntry;
    passwd pw;
    ReaderBuffer buf;
    AccountStatus st;
    char login[256];
    if (::getlogin_r(login, sizeof login) == 0 && login[0] != '\0') {
        st = read_entry([&login](passwd *e, char *b, std::size_t n,
                                 passwd **r) { return ::getpwnam_r(login, e, b, n, r); },
                        &pw, buf);
    } else {
        uid_t uid = ::getuid();
        st = read_entry([uid](passwd *e, char *b, std::size_t n,
                              passwd **r) { return ::getpwuid_r(uid, e, b, n, r); },
                        &pw, buf);
    }
    if (st == AccountStatus::kFound) copy_field(out, size, pw.pw_dir);
    return st;
}

// A last-change day of 0 makes the entry unusable. With a positive last change and a non-negative
// maximum, e.g. changed on day 19000 with a maximum of 90, on day 19100 the gap of 100 exceeds 90
// and it is refused. A negative value in either skips the age check.
bool shadow_usable(const spwd &sp, long today) noexcept {
    if (sp.sp_lstchg == 0) return false;
    // Subtracting keeps a hostile maximum from overflowing.
    if (sp.sp_lstchg > 0 && sp.sp_max >= 0 && today - sp.sp_lstchg > sp.sp_max) return false;
    return true;
}

// Appends the gid of each group that lists user, skipping gids already present, until
// kMaxMemberGroups entries are filled or the cursor returns null. It returns 0 either way.
int append_member_groups(const char *user, int *count, int32_t *gids, GroupCursor next,
                         void *ctx) noexcept {
    if (user == nullptr || count == nullptr || gids == nullptr || next == nullptr) return -1;
    if (*count < 0) return -1;
    while (*count < kMaxMemberGroups) {
        const group *gr = next(ctx);
        if (gr == nullptr) break;
        if (!lists_member(*gr, user)) continue;
        auto gid = static_cast<int32_t>(gr->gr_gid);
        bool known = false;
        for (int i = 0; i < *count && !known; ++i) known = gids[i] == gid;
        if (!known) gids[(*count)++] = gid;
    }
    return 0;
}

// A list that is already full returns 0 without opening the group database.
int append_member_groups(const char *user, int *count, int32_t *gids) noexcept {
    if (user == nullptr || count == nullptr || gids == nullptr || *count < 0) return -1;
    if (*count >= kMaxMemberGroups) return 0;
    GroupWalk walk;
    return append_member_groups(user, count, gids, &GroupWalk::next, &walk);
}

}  // namespace tarnwick::os
