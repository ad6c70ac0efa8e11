// Texts of the new-version box (see notice_text.h). No state, any thread.
#include "ticker/notice_text.h"

namespace {
constexpr size_t kMaxBoxText = 1023;
}

// Only the first four "%u" are filled. A fifth, or a lone '%' at the end, is copied unchanged.
std::string FormatVersionOffer(const std::string& offer, const uint16_t version[4]) {
    std::string out;
    out.reserve(offer.size() + 16);
    int used = 0;
    for (size_t i = 0; i < offer.size(); ++i) {
        // The i + 1 check means a trailing '%' never reads past the text.
        if (offer[i] == '%' && i + 1 < offer.size() && offer[i + 1] == 'u' && used < 4) {
            out += std::to_string(version[used++]);
            ++i;
        } else {
            out += offer[i];
        }
    }
    return out;
}

NoticeBox MakeNoticeBox(const std::string& offer, const std::string& caption,
                        const uint16_t version[4], const std::string& notice_text,
                        const std::string& notice_title) {
    NoticeBox box{FormatVersionOffer(offer, version), caption};
    // Notice texts of 2 characters or fewer leave the formatted offer and the caption in place.
    if (notice_text.size() > 2) box.text = notice_text;
    if (notice_title.size() > 2) box.caption = notice_title;
    // The cut comes after any replacement, so a long notice text is cut too.
    if (box.text.size() > kMaxBoxText) box.text.resize(kMaxBoxText);
    if (box.caption.size() > kMaxBoxText) box.caption.resize(kMaxBoxText);
    return box;
}
