#include "settings/maintenance_group.h"

#include "settings/general_settings_group.h"
#include "settings/maintenance.h"
#include "ui/control_table.h"

#include <array>

namespace quillet::settings {
namespace {

using ui::Icon;
using ui::Kind;

constexpr std::string_view hint =
    "提示：如果您之前设置了进入程序密码及密码找回，以下操作需要您先在另外两栏中输入设置的密码！";
constexpr std::string_view reset_settings_question =
    "初始化程序将使您丢失所有的程序设置及密码保护设置！\r\n您确认继续么？";
constexpr std::string_view reset_program_question =
    "初始化程序将使您丢失所有的程序设置及密码保护设置，并且这将会删除||程序目录中||除了主程序以外的其他||任何||文件"
    "！\r\n您确认继续么？";
constexpr std::string_view reset_done_message = "初始化完成，程序将要关闭！";
constexpr std::string_view shortcut_made_message = "创建快捷方式成功！";
constexpr std::string_view shortcut_failed_message = "创建快捷方式失败！生成快捷方式文件失败！";

namespace role {
enum Role { reset_settings, reset_program, create_shortcut, count };
}  // namespace role

// In the group's coordinates. Each tile is one large button with a bold caption, which takes the click on its whole area.
constexpr std::array<ui::ControlRow, 4> controls{{
    {Kind::label, hint, {26, 32, 392, 40}},
    {.kind = Kind::button, .caption = "初始化设置", .at = {31, 90, 104, 96}, .role = role::reset_settings,
     .bold = true},
    {.kind = Kind::button, .caption = "初始化程序", .at = {143, 90, 128, 96}, .role = role::reset_program,
     .bold = true},
    {.kind = Kind::button, .caption = "创建快捷方式", .at = {279, 90, 136, 96}, .role = role::create_shortcut,
     .bold = true},
}};

}  // namespace

MaintenanceGroup::MaintenanceGroup(ui::Services& services, ui::Container& group, MaintenanceLinks links)
    : services_(services), window_(links.window) {
  (void)ui::build_controls<role::count>(group, controls,
                                        {{role::reset_settings, [this] { reset_settings(); }},
                                         {role::reset_program, [this] { reset_program(); }},
                                         {role::create_shortcut, [this] { create_shortcut(); }}});
}

// What both resets undo. The update check box, unticked from now on, also ties .nef and .nez
// files to the program: the tie goes with it, so the box and the registry agree.
void MaintenanceGroup::reset() {
  delete_reset_settings(services_.settings);
  (void)services_.file_types.dissociate(encrypted_file_type());
}

void MaintenanceGroup::reset_settings() {
  if (!services_.boxes.confirm(reset_settings_question, Icon::warning)) return;
  reset();
  services_.boxes.inform(reset_done_message, Icon::information);
  window_.close();
}

void MaintenanceGroup::reset_program() {
  if (!services_.boxes.confirm(reset_program_question, Icon::warning)) return;
  reset();
  clean_lock_ = start_clean_script(services_.files, services_.folders, services_.shell);
  window_.close();
}

void MaintenanceGroup::create_shortcut() {
  const auto link = desktop_shortcut(services_.files, services_.folders);
  const bool made = link && services_.shell.create_shortcut(*link);
  services_.boxes.inform(made ? shortcut_made_message : shortcut_failed_message,
                         made ? Icon::information : Icon::error);
}

}  // namespace quillet::settings
