// Download addresses between their plain form and the link forms of three download managers:
//   Thunder    "thunder://"  + Base64("AA" + address + "ZZ")
//   FlashGet   "flashget://" + Base64("[FLASHGET]" + address + "[FLASHGET]"), maybe followed by "&..."
//   QQ         "qqdl://"     + Base64(address)
// A plain address begins, letter case ignored, with "http://", "ftp://" or "ed2k://". Texts are
// GBK; Base64 is taken over their bytes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quillet::tools {

// Stands in place of an address when a text cannot be converted.
inline constexpr std::string_view waiting_text = "正在等待输入或输入不完整！";

enum class LinkForm { plain = 0, thunder = 1, flashget = 2, qq = 3 };

[[nodiscard]] bool is_plain_address(std::string_view text);

// Each converter turns a plain address into its link, its own link back into the plain address,
// and anything else into the waiting text.
[[nodiscard]] std::string thunder_convert(std::string_view text);
[[nodiscard]] std::string flashget_convert(std::string_view text);
[[nodiscard]] std::string qq_convert(std::string_view text);

// The four forms, indexed by LinkForm, after text was entered in the box of the given form: the
// plain address comes from that form's converter (text itself for the plain form), and the other
// links from the plain address. The entry at form is text unchanged.
[[nodiscard]] std::array<std::string, 4> convert_from(LinkForm form, std::string_view text);

// The form a text is written in: plain, or the link whose prefix it carries; nullopt for
// anything else.
[[nodiscard]] std::optional<LinkForm> detect_form(std::string_view text);

// Base64 decoding as the links need it, lenient and deterministic. ASCII blanks, ideographic
// blanks (A1 A1) and CR LF pairs are skipped. The rest is taken in groups of four characters (the
// last group may be shorter); each group is read up to its first character outside the alphabet
// ("=" included) and gives the whole bytes its characters read make: 3 for four, 2 for three,
// 1 for two, none for one or none. So well-formed Base64, padded or not, decodes as usual, and a
// stray character costs only the bytes of its own group, never those of another. Never reads past
// the text.
[[nodiscard]] std::string link_base64_decode(std::string_view text);

}  // namespace quillet::tools
