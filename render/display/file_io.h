// Low-level writing shared by the image file and its progress log.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace fotrel {

/// Mode of the files the displays create: readable and writable by everyone, narrowed by the
/// umask as any program's output is.
inline constexpr mode_t OutputFileMode = 0666;

/// Writes all `size` bytes to `fd`, going on after interrupted and short writes. False when
/// the file takes less: a full disk, a file-size limit, an I/O error.
bool write_fully(int fd, const void *bytes, std::size_t size);

} // namespace fotrel
