/*
 * Reads and writes the settings as one JSON document in a single file, and does nothing when no
 * file is set.
 */
#include "lib/settings_store.hpp"

#include "lib/files.hpp"

namespace marlowen {

Json SettingsStore::load() const {
    // A missing file, an unreadable file and unparsable text all give an empty object.
    if (!m_file) return Json::object();
    auto bytes = m_files.read(*m_file);
    if (!bytes) return Json::object();
    auto value = parse_json(*bytes);
    if (!value) return Json::object();
    return std::move(*value);
}

void SettingsStore::save(const Json& value, std::optional<std::uint64_t> generation) {
    if (!m_file) return;
    const std::string text = to_pretty_json(value);
    std::lock_guard lock(m_save_mutex);
    if (generation) {
        // An older generation is dropped, but an equal one writes again; a save without a
        // generation always writes.
        if (*generation < m_written_generation) return;
        m_written_generation = *generation;
    }
    m_files.create_directories(m_file->parent_path());
    m_files.replace(*m_file, text, FileAccess::Default);
}

}  // namespace marlowen
