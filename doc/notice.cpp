// The notice step of the parser: the "application" element's web address, offer text and title,
// and the newest program version, from which the new-version offer is raised for the next paint.
// Runs under parse_lock. The texts and announced_version are replaced under meta_lock, so the
// painter, which reads them when it shows the offer, should read them under meta_lock as well.
#include <cstdint>
#include <string>

#include "app/log.h"
#include "app/shared_state.h"
#include "doc/fields.h"
#include "doc/parser.h"
#include "doc/parser_steps.h"
#include "doc/records.h"
#include "doc/text_decode.h"

namespace {
// An "application" element this short carries nothing worth showing.
constexpr size_t kShortApplication = 10;
// A version text this short ("1.0") is not a full version number.
constexpr size_t kShortVersion = 5;
}  // namespace

void ParseNoticeOf(std::string_view application_text) {
    const std::string application(application_text);
    WriteDumpFile("application.txt", application);
    if (application.size() <= kShortApplication) return;

    std::lock_guard<std::recursive_mutex> lock(meta_lock);
    notice_url = FirstElementText(application, "url");
    notice_text = FirstElementText(application, "msg_text");
    notice_title = FirstElementText(application, "msg_title");
    notice_present = true;

    const std::string version = FirstElementText(application, "version");
    if (version.size() <= kShortVersion) return;
    const uint64_t before = VersionValue(announced_version);
    // Replaced even when older, so a later announcement is compared with the last one made.
    ParseVersion(version.c_str(), announced_version);
    if (VersionValue(announced_version) > before) new_version_pending = 1;
}
