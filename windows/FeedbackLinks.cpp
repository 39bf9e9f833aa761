/*
 * Builds the feedback mail's address and opens addresses through the platform. FeedbackMailUrl
 * picks the sentence in the current language, falling back to the English text, and MailUrl
 * escapes it and joins the parts.
 */
#include "windows/FeedbackLinks.h"

#include "config/LocalizationMgr.h"
#include "engine/core/Log.h"
#include "engine/platform/OpenUrl.h"

namespace FeedbackLinks {

std::string Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // A plain char may be signed, and a byte such as 0xC3 would then give a negative index
        // into kHex. As unsigned it splits into 12 and 3, written "%C3".
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.' || c == '*';
        if (plain) {
            out += ch;
        } else if (c == ' ') {
            out += "%20";
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string MailUrl(std::string_view address, std::string_view product, std::string_view body) {
    return "mailto:" + std::string(address) + "?subject=" + Escape(product) + "&body=" + Escape(body) +
           std::string(product);
}

std::string FeedbackMailUrl() {
    std::string body = LocalizationMgr::GetString(kMailBodyKey).value_or(std::string(kMailBodyEnglish));
    // Escape turns the two newlines into "%0A%0A", the blank line before the product's name.
    return MailUrl(kFeedbackAddress, kProductName, body + "\n\n");
}

bool Open(const std::string& url) {
    if (engine::OpenUrl(url)) {
        engine::Log::Info("opened " + url);
        return true;
    }
    engine::Log::Error("could not open " + url + "; the window closes anyway");
    return false;
}

} // namespace FeedbackLinks
