#pragma once
// What a tool must never write over: the log's four files, the draft, the
// index backup and the print file. The file itself is compared (device and
// inode, or for a file not there yet its directory and name once every link
// is followed), so no other name, hard link or symbolic link reaches them.

#include <optional>
#include <span>
#include <string>

namespace lunker {

// The names of the files that belong to a log, beside its four files.
std::span<const char* const> LogOwnedFileNames();

// The name of the log's file in logDirectory that writing to path would reach,
// or none.
std::optional<std::string> LogFileReachedBy(const std::string& logDirectory,
                                            const std::string& path);

// The same for an open descriptor (standard output sent into a log file).
std::optional<std::string> LogFileOpenAs(const std::string& logDirectory, int fd);

}  // namespace lunker
