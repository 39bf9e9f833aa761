// FeedbackLinks: where the rating window and the feedback button send the player — the game's
// project page (this build's store page) and its feedback address — and the mail address they
// open, with the subject and the invitation in the player's language.
#pragma once

#include <string>
#include <string_view>

namespace FeedbackLinks {

inline constexpr std::string_view kStorePage = "https://tessera-game.org/";
inline constexpr std::string_view kFeedbackAddress = "feedback@tessera-game.org";
// The app's store identifier, for stores that take one.
inline constexpr std::string_view kStoreId = "org.tessera.game";
// The product's name: the mail's subject and the word that ends its body.
inline constexpr std::string_view kProductName = "Tessera";
// The localisation key of the body's sentence, and its English text for a table without it.
inline constexpr std::string_view kMailBodyKey = "Feedback mail: invitation";
inline constexpr std::string_view kMailBodyEnglish =
    "Tell us what you enjoy, what you would change, or a problem you found. Thank you for playing!";

// Percent-encoding as a form does it (a space becomes "+"), then every "+" as "%20", so mail
// programs that do not read "+" as a space show the words apart.
std::string Escape(std::string_view text);
// "mailto:" + address + "?subject=" + Escape(product) + "&body=" + Escape(body) + product.
std::string MailUrl(std::string_view address, std::string_view product, std::string_view body);
// The feedback mail in the current language; the sentence and the product's name stand in
// paragraphs of their own.
std::string FeedbackMailUrl();
// Opens an address through the platform; a failure is logged and the game goes on.
bool Open(const std::string& url);

} // namespace FeedbackLinks
