// The link converter on arbitrary texts: every conversion keeps the entered text in its own form,
// link_base64_decode never gives more than three bytes for four characters, well-formed Base64
// with blanks and line breaks strewn in decodes to its bytes, and every plain address without a
// zero byte comes back from each of its links.
#include "check.h"
#include "crypto/base64.h"
#include "tools/link_converter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace tools = quillet::tools;
using quillet::fuzz::require;

namespace {

// encoded with a blank, an ideographic blank or a CR LF pair put in before every character that
// breaks says so.
std::string strewn(const std::string& encoded, FuzzedDataProvider& input) {
  std::string out;
  for (const char c : encoded) {
    if (input.remaining_bytes() > 0 && input.ConsumeBool()) {
      out += input.PickValueInArray({" ", "\xA1\xA1", "\r\n"});
    }
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto form = static_cast<tools::LinkForm>(input.ConsumeIntegralInRange(0, 3));
  const std::string text = input.ConsumeRandomLengthString(400);
  const std::string bytes = input.ConsumeRandomLengthString(200);

  require(tools::convert_from(form, text)[static_cast<std::size_t>(form)] == text, "the entered text stays");
  require(tools::link_base64_decode(text).size() <= (text.size() + 3) / 4 * 3, "at most three bytes per group");
  require(tools::link_base64_decode(strewn(quillet::crypto::base64_encode(bytes), input)) == bytes,
          "Base64 with blanks decodes to its bytes");

  const std::string address = "http://" + text;
  if (address.find('\0') == std::string::npos) {
    const auto forms = tools::convert_from(tools::LinkForm::plain, address);
    for (const auto link : {tools::LinkForm::thunder, tools::LinkForm::flashget, tools::LinkForm::qq}) {
      const std::string& entered = forms[static_cast<std::size_t>(link)];
      require(tools::detect_form(entered) == link, "a link is written in its form");
      require(tools::convert_from(link, entered)[0] == address, "a link gives its address back");
    }
  }
  return 0;
}
