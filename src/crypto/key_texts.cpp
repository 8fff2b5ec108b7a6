/*
 * Supplies the three key texts. Each is taken from a lookup by its setting name when the value
 * passes a shape check, and otherwise from the built-in default. Both shape checks share one rule:
 * exactly key_text_length characters, all from an allowed set. They differ only in that set.
 * default_key_texts calls load_key_texts with an empty lookup, so it always yields the built-in
 * values.
 */
#include "crypto/key_texts.h"

#include <algorithm>

namespace quillet::crypto {
namespace {

// Chosen once at random; changing any of them cuts this build off from data written by others.
constexpr std::string_view default_key_seed =
    "sd0jqpt9s8tpof4h0q4jqkibdslvkoxcvwdtcmr1mfghgiao6k44xfvur7hsxhi7"
    "kwsrdpv17zk17y1c4meijvj50ignt1mpqop3hldtgfcw0i4yi7eu0o2a8u56f867"
    "03mmtcj8mn00w4e4u9wz1kss4rv4xmejqj18eo4ebnakpzvebjn7py2pjgsr2avb"
    "nl7yh6yaujzk2mlhcjswotswk7dpfocce98s6oova0flshy3e98odhx13tg5hc11"
    "lostcfye1mbj6mx6sq52hly23wi5spnmhksp4xeg8o88794rvb5h6wmyin9a0rj1"
    "5fypxoxmv6xkmg0dmc2fliqvmey8coffpe0ew8oz4flwcoujxpn73z07uj37nzoz"
    "o8hrbhbdbspx9ps0bqt929flixkxznejxs3ncb06t6jq8yh0x0acsma5w9odhezg"
    "5wa8oyozuq269w9ykbwl2lvgc9tbw9e2b3ob8ij9awm9zb59ho74h16yss3vah8m"
    "0n2ogmobk0c6on8ofs3uijvo3fyyhydlngko1fk1sk5no9xpw1m9co5vxxpg4s7e"
    "02q19igr68fnjpi4ec1hf7gpvdwv4cs4qalu0f7s04l52qkl1u75jktvb7cv214y"
    "rigywu9zsnj0nxw017fa318drlmkhusbrna8ca415peapmu6sa2ntb6vhcctx3iz"
    "y4nqvum2bhz34gupm50mxpwnp0shd1hzj0zosxwswz5k5stat99278bzr90zlj1p"
    "6fvm2okius4ej1e0r3ye9w27wbnonjc7hw9zzzr6ldepz1xytzb14i6mkk19ybph"
    "91lzt1ed0arnuifi66ep6dark4yp69wi60na54hz1uzhc2nyawr0i6muwwacht8x"
    "z5lkvb0o3o074w4gx8xav2qd5m4qea9ndia0bq72tmr5hiqiccqq1ufapdx78hq0"
    "pt7uphhju3vndwx4gb1bqdtxlq7dc8in6wz7q6fb1muf3nt2vpexhpexbirb48w3";

// The fallback for recovery_key_name. choose returns it without passing it through
// is_hex_key_text.
constexpr std::string_view default_recovery_key =
    "DE614B38A6278D421E22A7F50CBEBE731A7F7590693D9D1A9D4B22800CB01B94"
    "6D77EF89E1D2851CA54ED6A89C591218F899A6FE6819577C1F9F52C078B9B564"
    "8EBBB5065F41DF57AD0EC6541F2694385FC26648BF1B5C2527D31E2128EB64E3"
    "29A4CC4737C293F5432D718B9F92D59413813BC41E1C11DD380513CFA2109C50"
    "0AE41A47F0B9C5824F54F1F495E752A9FDBEB0047CCDE81C1B5AA78010C68826"
    "15802BC17DBFC34C64E9F6E91254962B288A5688B348B47DDC2808BD916870FD"
    "4E54A9FA7B125F820A8B0D9CACE5BF749E89B85236CCD08990A78D23A46D6CAF"
    "D6660D04360B747BAB1677C3F96D83F047B07086DBF6614E21BE22E256B197B6"
    "2AD64E8B54235E1A30C80409AF05536525B1AAC1B107CD52A4CA1A1403DAAE81"
    "A31AF6EF1C936AAAC5F7B4AF3132A5CA2F32982B02994464B61A630F4FC51E82"
    "281933F03CD1F10464781C743786B1BC59EB781853B0F0BB250EB6CDDDE81AFE"
    "C2DC381E32D4AAB665CEB570741B14A2C91B0C88E76718805C148EC27B1B8760"
    "8F9F67F1E920D2A729A7F74D7D3FC34C38AF39E025CC7D753FBEA6B4C69D518F"
    "24707BBDD44FFC24E33F57FF0CB192BBFAD5E6DB3ED8CC4DF132B6E738C0350F"
    "CA4C7FAAEB2456DBE064E66B13A39630988D97E98DFA48B484A652C12743D7C9"
    "BE4A2EDDB791CCC307CE749BAF09C14DD297DAF0586309FE301FA5DA060C4FB2";

// The fallback for locker_key_name, also returned unchecked.
constexpr std::string_view default_locker_key =
    "4A4B92B0EDA2564AF79CC985A65E6489B8EDEA33E945383591CEA27CDEB9B8F2"
    "41A0D8360EE91C5795D259E50C0BBE0297578968B2616C709003DB021C1A2E5E"
    "D5FC2E8974227B702E959EB931131CFE4BCAA560FF181FB95B093032B975D800"
    "2C6FEA22F0C101BC0BC2421AF3C1B626012F9DBAE5A447F1225FEED4F30EB359"
    "8F3F83DF22AF089179904372EECED1B2C44A8F1527C2B8B7439360929A197FDC"
    "839ADEC84BD36120F9C61BE4EDF1AAF4145B810E46412CB7C916F97D80349E07"
    "E9F040162E5FF758407FEE5619D40C678DB821A6D811B4F5EA148B4380A30920"
    "34873FAC7844768BE01E2A5B8DDA72BAF85E67DB79C8D9DEC0803218D1FE97ED"
    "BE730163543AC47227F674512874F37B8FB8B2ED1022EA6C602A667680B0061D"
    "BA435160110F558A0E62C6E0BCF99D2EB4FEA01AE242686C7D2871B4AB35A3E5"
    "3B8331E6A6A3A4D95BE984A5E0BEAA41F9F8771093CB50B0948A2E772DA1687C"
    "2B36106F0795F70B3300674C51BF4AB7142D1EC0A2EF024DDF7F22C58CE5322E"
    "CA33E4171BB3079BFF3F0AA7A0955E8CB784D5CE76B39F8F8328AE1F8DEFEBD0"
    "2CFDB614E9BAABAFF2CFF85F12216D04974B45AC44D765E13EE4B72FCFDF9D99"
    "158758B4ED04401A858684274F61A8C3DD0DF210A81CAF65F01CCDCA63F9C03D"
    "8B726FDF577173690C397A42FEAACD1836F45EE7DDF1274E4D94A9F371D4A5BD";

// True only for a text of exactly key_text_length characters that allowed each accepts. A text one
// character short fails even if every character is allowed. The captureless lambdas passed in
// convert to this function pointer.
bool all_of(std::string_view text, bool (*allowed)(char)) {
  return text.size() == key_text_length && std::all_of(text.begin(), text.end(), allowed);
}

std::string choose(const KeyTextLookup& lookup, std::string_view name, std::string_view fallback,
                   bool (*well_formed)(std::string_view)) {
  // An empty lookup goes straight to the fallback.
  if (lookup) {
    // A value that is set but ill-formed is dropped silently. For example, a 1023-character seed
    // falls back to the default rather than failing. Moving out of value is sound because it is a
    // local optional.
    if (auto value = lookup(name); value && well_formed(*value)) return std::move(*value);
  }
  return std::string(fallback);
}

}  // namespace

// Only lowercase letters and digits pass, so any uppercase letter makes the text fail.
bool is_key_seed(std::string_view text) {
  return all_of(text, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Only uppercase A to F and digits pass, so a lowercase-hex value of the right length still falls
// back to the default.
bool is_hex_key_text(std::string_view text) {
  return all_of(text, [](char c) { return (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9'); });
}

KeyTexts default_key_texts() { return load_key_texts(nullptr); }

KeyTexts load_key_texts(const KeyTextLookup& lookup) {
  // Each setting is chosen on its own. A valid seed together with a malformed recovery key keeps
  // the seed and uses the default recovery key.
  return KeyTexts{
      .key_seed = choose(lookup, key_seed_name, default_key_seed, is_key_seed),
      .recovery_key = choose(lookup, recovery_key_name, default_recovery_key, is_hex_key_text),
      .locker_key = choose(lookup, locker_key_name, default_locker_key, is_hex_key_text),
  };
}

}  // namespace quillet::crypto
