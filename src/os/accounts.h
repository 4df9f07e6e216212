// Internal interface of the account services: the platform's user, group and
// shadow entries copied into the fixed-size records of tarnwick/ospath.h.
// Lookups use the reentrant readers, so they are safe to call from several
// threads (group enumeration excepted: the platform keeps one position).
#pragma once

#include <grp.h>
#include <pwd.h>
#include <shadow.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "tarnwick/ospath.h"

namespace tarnwick::os {

enum class [[nodiscard]] AccountStatus{
    kFound,
    kNoEntry,   // no entry, or the platform reader failed
    kNoMemory,  // the reader's work buffer could not be allocated
};

// Most group numbers __osgetsgrpids leaves in its array.
inline constexpr int kMaxMemberGroups = 8;

// Copies pw into *out: every text cut to its field and NUL-terminated, the
// unused bytes zero.
void copy_user(const passwd &pw, os_user_t *out) noexcept;

// Fills *out from gr, with a new member list (one 32-byte slot per member,
// each name cut to 31 bytes, then an all-zero slot). On kNoMemory *out is
// unchanged.
AccountStatus copy_group(const group &gr, os_group_t *out) noexcept;

AccountStatus user_by_name(const char *name, os_user_t *out) noexcept;
AccountStatus user_by_uid(uid_t uid, os_user_t *out) noexcept;
AccountStatus group_by_gid(gid_t gid, os_group_t *out) noexcept;

// Home directory of the login name's entry when there is a login name, else
// of the real user's entry; cut at size - 1 bytes and NUL-terminated.
AccountStatus login_home(char *out, std::size_t size) noexcept;

// Whether a shadow entry may be used on day today (days since 1970-01-01):
// not when its last change is day 0 (a forced change), nor when it has aged
// past a non-negative maximum. An unset last change (negative) never ages.
bool shadow_usable(const spwd &sp, long today) noexcept;

// Yields the next group entry, or null at the end.
using GroupCursor = const group *(*)(void *ctx) noexcept;

// Appends to gids[*count..] the number of each group from next() whose member
// list names user, skipping numbers already in gids[0..*count), until *count
// reaches kMaxMemberGroups (a count already there appends nothing). 0, or -1
// (nothing done) for a null argument or a negative count.
int append_member_groups(const char *user, int *count, int32_t *gids, GroupCursor next,
                         void *ctx) noexcept;

// append_member_groups over the platform's group database.
int append_member_groups(const char *user, int *count, int32_t *gids) noexcept;

}  // namespace tarnwick::os
