#pragma once
// What the preference store does with files it cannot use as they are: a bad database moved
// aside with its journal, a journal without its database or of another store kept under a name
// of its own, and the store's mark that tells its own journal from another's. Included by the
// store's sources only.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::prefs {

/// The local time as "YYYYMMDD-HHMMSS", for the names of kept files.
std::string Timestamp();
/// `p` with `suffix` appended to its last component ("-wal", ".unsaved").
std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix);
/// True when something (a dangling symlink too) has the name `p`.
bool Exists(const std::filesystem::path& p);

/// Moves the file and its journal companions to one unused timestamped name, so the moved set
/// can still be opened as a database; a kill at any point leaves a complete set under the new
/// name. Empty on failure.
std::filesystem::path MoveAside(const std::filesystem::path& file);
/// Keeps a -wal or -shm with no database beside it under a name of its own.
void MoveStrayJournal(const std::filesystem::path& file);
/// Keeps a journal of another store (by its mark) under a name of its own; the database stays.
void MoveForeignJournal(const std::filesystem::path& file);
/// A fresh nonzero mark for a store (see MoveAside.cpp).
int32_t NewMark();

/// Why the file or one of its journal companions is there but not a regular file (a FIFO, a
/// device, a folder, a symlink loop); empty when all are regular or missing.
std::string NotRegular(const std::filesystem::path& file);

}  // namespace engine::prefs
