#pragma once

#include <cstring>

#include <dirent.h>
#include <sys/types.h>

namespace files {

// Calls visit(name, type) for each entry of the open folder but "." and "..", type as the
// listing tells it (DT_UNKNOWN where the file system does not). The buffer is on the stack:
// opendir's, and Qt's directory classes, cost more than listing a small folder does.
template <typename Visit> void eachEntry(int dir, Visit visit)
{
    alignas(8) char buffer[8192];
    for (;;) {
        const ssize_t got = ::getdents64(dir, buffer, sizeof buffer);
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                visit(static_cast<const char *>(entry->d_name), entry->d_type);
        }
    }
}

} // namespace files
