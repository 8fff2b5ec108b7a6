/*
 * Exercises the maintenance actions of the settings page: resetting the settings, resetting the
 * program through a clean-up script, and placing a desktop shortcut. Each test clicks the group's
 * buttons in the harness's fake window and answers its question boxes through the fake box
 * service. It then inspects the fake settings store, the file associations, the program folder and
 * the shell. The fixture writes all twelve watched values before every test, so a reset shows up
 * as the values that vanish from left(). clean_script is also checked directly, both for the text
 * it produces and for the program names it refuses.
 */
#include "settings/maintenance.h"

#include "settings/general_settings_group.h"
#include "settings/maintenance_group.h"
#include "settings/setting_names.h"
#include "settings_page_harness.h"

namespace quillet::settings {
namespace {

using ui::Answer;
using ui::Icon;

class MaintenanceTest : public SettingsPageHarness {
protected:
  // Eight values hold the text "1" and four the number 7; the content does not matter, only that
  // each value exists before a reset.
  MaintenanceTest() {
    for (const std::string_view name : {names::update_check, names::save_window, names::save_page,
                                        names::recovery_question, names::recovery_answer, names::locker,
                                        names::first_run, names::last_password}) {
      settings_.write_setting(name, "1");
    }
    for (const std::string_view name : {names::log_limit, names::window_left, names::window_top, names::last_type}) {
      settings_.write_setting(name, 7);
    }
    // The update check box is ticked: .nef and .nez files open with the program.
    (void)fake_.file_types.associate(encrypted_file_type());
  }

  // True while either extension still has an owner, so it turns false only when both associations
  // are gone.
  bool associated() const {
    return !fake_.file_types.owner(".nef").empty() || !fake_.file_types.owner(".nez").empty();
  }

  // Which values are left, by name.
  std::vector<std::string> left() {
    std::vector<std::string> names;
    // This order matches kept, so comparing with kept checks both which values survive and that no
    // other value does.
    for (const std::string_view name : {names::update_check, names::save_window, names::window_left, names::window_top,
                                        names::save_page, names::log_limit, names::recovery_question,
                                        names::recovery_answer, names::locker, names::first_run, names::last_type,
                                        names::last_password}) {
      if (settings_.raw(name)) names.emplace_back(name);
    }
    return names;
  }

  // Members are built after the base class, so the page area that page() returns already exists
  // when the group is given it.
  MaintenanceGroup group_{services_, page(), {window_}};
};

// The six names, in left()'s order, that a reset leaves in place. Matched by position,
// update_check, save_window, save_page, log_limit and both recovery values are the six that a
// reset deletes.
const std::vector<std::string> kept{"exitleft", "exittop", "locker", "firstrun", "lasttype", "lastpassword"};

TEST_F(MaintenanceTest, ResetSettingsDeletesTheSixValuesAndCloses) {
  const auto before = left();
  // Only the next box gets cancel; the question on the second click gets the fake's default
  // answer, and the reset goes ahead.
  fake_.boxes.answer_next(Answer::cancel);
  find("初始化设置").click();
  EXPECT_EQ(left(), before);
  EXPECT_TRUE(associated());
  EXPECT_TRUE(window_.is_open());

  find("初始化设置").click();
  EXPECT_EQ(left(), kept);
  EXPECT_FALSE(associated()) << "the unticked update check box ties no file to the program";
  // Three boxes: the cancelled question, the question that was let through, and the notice that
  // the program will close.
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].text, "初始化程序将使您丢失所有的程序设置及密码保护设置！\r\n您确认继续么？");
  EXPECT_EQ(shown[1].caption, "信息：");
  EXPECT_EQ(shown[1].icon, Icon::warning);
  EXPECT_EQ(shown[1].buttons, ui::Buttons::ok_cancel);
  EXPECT_EQ(shown[2].text, "初始化完成，程序将要关闭！");
  EXPECT_EQ(shown[2].icon, Icon::information);
  EXPECT_FALSE(window_.is_open());
  // A settings reset starts no script, unlike the program reset below.
  EXPECT_TRUE(fake_.shell.scripts.empty());
}

TEST_F(MaintenanceTest, ResetProgramWritesAndStartsTheCleanScriptAndCloses) {
  const auto before = left();
  fake_.boxes.answer_next(Answer::cancel);
  find("初始化程序").click();
  EXPECT_EQ(left(), before);
  // Cancelling also writes no script into the program folder.
  EXPECT_FALSE(fake_.folder.exists("program/clean.bat"));
  EXPECT_TRUE(associated());
  EXPECT_TRUE(window_.is_open());

  find("初始化程序").click();
  EXPECT_EQ(left(), kept);
  EXPECT_FALSE(associated());
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u) << "nothing is shown after the question";
  EXPECT_EQ(shown[1].text,
            "初始化程序将使您丢失所有的程序设置及密码保护设置，并且这将会删除||程序目录中||除了主程序以外的其他||任何||"
            "文件！\r\n您确认继续么？");
  EXPECT_EQ(shown[1].icon, Icon::warning);
  EXPECT_EQ(shown[1].buttons, ui::Buttons::ok_cancel);
  // The script is written into the program folder under a fixed name, with a lock file beside it.
  EXPECT_EQ(fake_.folder.read("program/clean.bat"), clean_script("ravel.exe"));
  EXPECT_TRUE(fake_.folder.exists("program/clean.lock"));
  // Started by its bare name with the program folder as its working folder, so the script can
  // refer to its files without naming any folder.
  EXPECT_EQ(fake_.shell.scripts,
            (std::vector<platform::StartedProcess>{{"clean.bat", fake_.folders.program_folder(), 1000}}));
  EXPECT_FALSE(window_.is_open());
}

TEST_F(MaintenanceTest, TheCleanScriptNamesNoFolderAndKeepsTheProgramByItsRealName) {
  const std::string script = clean_script("ravel.exe").value_or("");
  EXPECT_TRUE(script.ends_with("\r\n"));
  // No backslash before "clean": the script refers to its own files by relative name only.
  EXPECT_EQ(script.find('\\' + std::string("clean")), std::string::npos);
  // The lock file, the program name in quotes, and a del that skips read-only files must all
  // appear.
  for (const char* needed : {"clean.lock", "\"ravel.exe\"", "del /q /a:-r *"}) {
    EXPECT_NE(script.find(needed), std::string::npos) << needed;
  }
  EXPECT_EQ(script.find("/f"), std::string::npos) << "read-only files, the program among them, must survive del";

  // Any other name, in quotes, with "%" doubled; ravel.exe is then an ordinary file.
  fake_.folders.program_file = "工具 (2) 50%!&^x.exe";
  // The click writes the script with the program file's current name, not ravel.exe.
  fake_.boxes.answer_next(Answer::ok);
  find("初始化程序").click();
  const std::string renamed = fake_.folder.read("program/clean.bat");
  EXPECT_EQ(renamed, clean_script("工具 (2) 50%!&^x.exe"));
  EXPECT_EQ(renamed.find("ravel.exe"), std::string::npos);
  // The quoted name appears in each step where the script uses it: the exit when the program is
  // gone, the step that sets its read-only mark before the del, and the step that clears it again
  // at the end.
  EXPECT_NE(renamed.find("if not exist \"工具 (2) 50%%!&^x.exe\" exit\r\n"), std::string::npos);
  EXPECT_NE(renamed.find("+r \"工具 (2) 50%%!&^x.exe\" >nul\r\n"), std::string::npos);
  EXPECT_NE(renamed.find("-r \"工具 (2) 50%%!&^x.exe\" & exit\r\n"), std::string::npos);
}

TEST_F(MaintenanceTest, AProgramNameThatQuotesCannotHoldStartsNoScript) {
  // clean_script returns nothing for an empty name or for one holding a quote, a line break or a
  // tab.
  for (const char* name : {"", "a\"b.exe", "a\r\ndel *\r\n.exe", "a\tb.exe"}) {
    EXPECT_FALSE(clean_script(name)) << name;
  }
  fake_.folders.program_file = "a\" & del * & \".exe";
  // No answer is queued, so the fake's default answer lets the action go ahead.
  find("初始化程序").click();
  EXPECT_FALSE(fake_.folder.exists("program/clean.bat"));
  EXPECT_FALSE(fake_.folder.exists("program/clean.lock"));
  EXPECT_TRUE(fake_.shell.scripts.empty());
  EXPECT_EQ(left(), kept) << "the settings are reset all the same";
  EXPECT_FALSE(window_.is_open());
}

TEST_F(MaintenanceTest, ShortcutToTheProgramOnTheDesktop) {
  find("创建快捷方式").click();
  find("创建快捷方式").click();  // a second one replaces the first
  // From here on creation fails, and a failed attempt adds nothing to the shell's list, so three
  // clicks record two shortcuts.
  fake_.shell.shortcuts_succeed = false;
  find("创建快捷方式").click();
  // A fixed link name on the desktop, pointing at ravel.exe in the program folder, started in that
  // folder, with no arguments.
  const platform::Shortcut expected{fake_.files.join(fake_.folders.desktop_folder(), "Quillet工具箱.lnk"),
                                    fake_.files.join(fake_.folders.program_folder(), "ravel.exe"),
                                    fake_.folders.program_folder(), ""};
  EXPECT_EQ(fake_.shell.shortcuts, (std::vector<platform::Shortcut>{expected, expected}));
  EXPECT_EQ(texts_and_icons(boxes()), (std::vector<Box>{
                                          {"创建快捷方式成功！", Icon::information},
                                          {"创建快捷方式成功！", Icon::information},
                                          {"创建快捷方式失败！生成快捷方式文件失败！", Icon::error},
                                      }));
  EXPECT_TRUE(window_.is_open());
  // The failed creation shows an error box but, like the successes, adds no line to the log.
  EXPECT_TRUE(log_lines().empty()) << "no maintenance action logs";
}

}  // namespace
}  // namespace quillet::settings
