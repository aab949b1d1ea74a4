#pragma once
// The side file of writes a run could not save ("<store>.unsaved"), replayed by the next start.
// Included by the store's sources only.
#include <filesystem>
#include <vector>

#include "engine/prefs/PrefStore.h"

namespace engine::prefs {

/// The side file of the store in `file`.
std::filesystem::path UnsavedFile(const std::filesystem::path& file);
/// What an earlier run could not save, oldest first; empty when there is nothing (or nothing
/// readable: a side file that does not decode is kept under another name, with one line).
std::vector<PrefEntry> ReadUnsaved(const std::filesystem::path& file);
/// Adds `writes` after what the side file already holds, in one atomic replacement.
bool AppendUnsaved(const std::filesystem::path& file, const std::vector<PrefEntry>& writes);

}  // namespace engine::prefs
