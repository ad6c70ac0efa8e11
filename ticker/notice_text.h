// Texts of the new-version box that painting shows: the offer (string 13 with the announced
// version filled in) and its caption (string 14), replaced by the server's notice texts when
// those say something. Plain functions; painting calls them on the window thread.
#pragma once
#include <cstdint>
#include <string>

struct NoticeBox {
    std::string text;
    std::string caption;
};

// Fills the "%u" places of `offer` with the four version words in order; any other '%' is
// kept as it stands, so no text can act as a format.
std::string FormatVersionOffer(const std::string& offer, const uint16_t version[4]);

// The box: `offer` formatted with the version and `caption`, each replaced by notice_text /
// notice_title when those are longer than 2 characters; every text cut to 1023 characters.
NoticeBox MakeNoticeBox(const std::string& offer, const std::string& caption,
                        const uint16_t version[4], const std::string& notice_text,
                        const std::string& notice_title);
