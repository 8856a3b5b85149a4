#include "app/settings_store.hpp"

#include "base/files.hpp"

namespace marlowen {

static_assert(kMaxSettingsBytes <= kMaxReadBytes,
              "settings.json must be readable at the next start");

bool settings_acceptable(const Json& value) {
    return value.is_object() && to_pretty_json(value).size() <= kMaxSettingsBytes;
}

Json SettingsStore::load() {
    if (!m_file) return Json::object();
    auto bytes = m_files.read(*m_file);
    if (!bytes) return Json::object();
    auto value = parse_json(*bytes);
    if (!value) {
        m_refused = std::move(*bytes);
        return Json::object();
    }
    return std::move(*value);
}

void SettingsStore::save(const Json& value, std::optional<std::uint64_t> generation) {
    if (!m_file) return;
    const std::string text = to_pretty_json(value);
    std::lock_guard lock(m_save_mutex);
    if (generation) {
        if (*generation < m_written_generation) return;
        m_written_generation = *generation;
    }
    m_files.create_directories(m_file->parent_path());
    if (m_refused) {
        // A hand edit with one stray comma or byte-order mark would otherwise be lost to the
        // first change: its text is kept beside the new file, once.
        auto kept = *m_file;
        kept += ".unreadable";
        m_files.replace(kept, *m_refused, FileAccess::Default);
        m_refused.reset();
    }
    m_files.replace(*m_file, text, FileAccess::Default);
}

}  // namespace marlowen
