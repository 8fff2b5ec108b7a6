/*
 * Checks the feedback mail link from the outside. Messages full of separators, header-like text
 * and line breaks are turned into links by feedback_mail_link and handed to a Python urllib script
 * through popen. The script prints the address and every header as hex of UTF-8 bytes, and each
 * line must equal the address, one subject and one body built from the typed GBK texts. Separate
 * tests pin the body layout and the percent encoding, including CR LF line ends and UTF-8 escapes.
 */
#include "help/mail_link.h"

#include "help/addresses.h"
#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

namespace quillet::help {
namespace {

// Lower-case hex, high half first: 0x41 gives "41" and 0xE4 gives "e4". This matches Python's
// bytes.hex(), so whole lines compare as plain strings.
std::string hex_of(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0x0F];
  }
  return out;
}

// The messages are GBK while the parser reports UTF-8, so the expected texts are converted before
// they are hexed.
std::string utf8(std::string_view gbk) { return platform::gbk_to_utf8(gbk).value(); }

// Python's urllib.parse reads each link as a standard URL parser does: one line per link, the
// address and then every header as name:value, all as hex of their UTF-8 bytes.
constexpr std::string_view parser =
    "import sys, urllib.parse as u\n"
    "for link in sys.argv[1:]:\n"
    "    p = u.urlsplit(link)\n"
    "    assert p.scheme == 'mailto' and p.fragment == ''\n"
    "    fields = u.parse_qsl(p.query, keep_blank_values=True, strict_parsing=True, errors='strict')\n"
    "    print(' '.join([u.unquote(p.path, errors='strict').encode().hex()] +\n"
    "                   [k.encode().hex() + ':' + v.encode().hex() for k, v in fields]))\n";

std::vector<std::string> parse_with_python(const std::vector<std::string>& links) {
  // Debian's own python3, which setup installs. The script goes in double quotes; links hold only letters, digits and "-._~%:@?&=".
  std::string command = "/usr/bin/python3 -c \"" + std::string(parser) + "\"";
  for (const auto& link : links) {
    // Only these characters may appear, so each link can sit inside single quotes in the shell
    // command unchanged.
    EXPECT_EQ(link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%:@?&="),
              std::string::npos)
        << link;
    command += " '" + link + "'";
  }
  // pclose is the deleter, so the pipe is closed when the function returns. A failed popen gives
  // no lines, and the size check in the test then fails.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string output;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) output.append(buffer, n);
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(MailLink, AStandardParserGetsBackExactlyTheTypedTextsAndNoOtherHeader) {
  const std::vector<FeedbackMessage> messages = {
      {"张三", "0123456789ABCDEF0123456789ABCDEF", "加密失败", "打不开文件\r\n第二行"},
      {"a&cc=boss@example.com", "*", "x?y#z%20=1&bcc=spy@example.com",
       "1+1=2 & 3%\r\n&attach=C:\\secret.txt\r\n?body=#\r\n中文，全角！"},
      {"", "", "", ""},
      {"名字\r\nBcc: spy@example.com", "code", "主题\r\n第二行", "\r\n\r\n"},
  };
  std::vector<std::string> links;
  for (const auto& m : messages) links.push_back(feedback_mail_link(m));
  const std::vector<std::string> parsed = parse_with_python(links);
  // Fewer lines than links means the interpreter is absent or an assertion in the script failed
  // for some link.
  ASSERT_EQ(parsed.size(), messages.size()) << "/usr/bin/python3 comes with scripts/setup.sh";
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // Exactly the address, then subject, then body. A cc, bcc or attach smuggled in through a
    // field would add a name:value pair, and the line would no longer match.
    const std::string expected = hex_of(feedback_mail_address) + " " + hex_of("subject") + ":" +
                                 hex_of(utf8(messages[i].subject)) + " " + hex_of("body") + ":" +
                                 hex_of(utf8(feedback_body(messages[i])));
    EXPECT_EQ(parsed[i], expected) << links[i];
  }
}

TEST(MailLink, TheBodyCarriesNameCodeAndContent) {
  EXPECT_EQ(feedback_body({"张三", "ABC", "主题", "内容"}), "问题反馈来自：张三\r\n识别码：ABC\r\n反馈内容：\r\n内容");
}

TEST(MailLink, EncodingKeepsOnlyUnreservedCharactersAndWritesEveryLineBreakAsCrLf) {
  EXPECT_EQ(percent_encoded("Az09-._~"), "Az09-._~");
  EXPECT_EQ(percent_encoded(" &?#%=+/:@"), "%20%26%3F%23%25%3D%2B%2F%3A%40");
  // Bare LF and bare CR each become CR LF, so "a\nb" and "a\r\nb" encode alike.
  EXPECT_EQ(percent_encoded("a\r\nb\nc\rd"), "a%0D%0Ab%0D%0Ac%0D%0Ad");
  EXPECT_EQ(percent_encoded("中"), "%E4%B8%AD");  // the UTF-8 bytes, not the GBK ones
}

}  // namespace
}  // namespace quillet::help
