; The Windows installer of Quillet: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Quillet. Built by scripts/release.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=a.b.c.d -DSTAGE=<folder> -DOUTFILE=<setup.exe> -DGUIDE=<name>
;            -DLICENSES=<licenses.nsh>
;            [-DSIGN_COMMAND=<command that signs the file named by its last argument>] quillet.nsi
; STAGE holds ravel.exe, quillet.exe, the user guide (named by GUIDE) and licenses\*.txt;
; the file LICENSES deletes each of those by name (Delete "$INSTDIR\licenses\<name>.txt" lines).
;
; The uninstaller lives in the subfolder "uninstall": the program's own reset deletes every file
; of the program folder but ravel.exe, and leaves the subfolders.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION | STAGE | OUTFILE | GUIDE | LICENSES
  !error "VERSION, STAGE, OUTFILE, GUIDE and LICENSES must be defined"
!endif
!ifdef SIGN_COMMAND
  !uninstfinalize '${SIGN_COMMAND} "%1"'
!endif

!define PRODUCT "Quillet"
!define PUBLISHER "Corvane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet"
!define SETTINGS_KEY "Software\Tessaly\ravel"
; The file type and the context-menu verb; the program's settings page writes the same type.
!define FILE_TYPE "Quillet.EncryptedFile"
!define FILE_TYPE_NAME "Quillet加密文件"
!define VERB "Quillet.EncryptDecrypt"
; The desktop shortcut has the name of the one the program itself creates.
!define DESKTOP_SHORTCUT "$DESKTOP\Quillet工具箱.lnk"
!define MENU_SHORTCUT "$SMPROGRAMS\Quillet.lnk"
!define UNINSTALLER_FOLDER "uninstall"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quillet"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\ravel.exe"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one of a system whose language is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString SectionProgram ${LANG_ENGLISH} "Quillet (program and command-line tool)"
LangString SectionProgram ${LANG_SIMPCHINESE} "Quillet（主程序及命令行工具）"
LangString SectionDesktop ${LANG_ENGLISH} "Desktop shortcut"
LangString SectionDesktop ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString SectionTypes ${LANG_ENGLISH} "Open .nef and .nez files with Quillet"
LangString SectionTypes ${LANG_SIMPCHINESE} "用 Quillet 打开 .nef 及 .nez 文件"
LangString SectionVerb ${LANG_ENGLISH} "Right-click entry $\"用 Quillet 加解密$\" on files and folders"
LangString SectionVerb ${LANG_SIMPCHINESE} "文件及文件夹的右键菜单项“用 Quillet 加解密”"
LangString DescProgram ${LANG_ENGLISH} "The program ravel.exe, the command-line tool quillet.exe, the user guide and the licences."
LangString DescProgram ${LANG_SIMPCHINESE} "主程序 ravel.exe、命令行工具 quillet.exe、说明文件及许可证。"
LangString DescDesktop ${LANG_ENGLISH} "A shortcut to Quillet on the desktop; files dropped on it are queued for encryption."
LangString DescDesktop ${LANG_SIMPCHINESE} "在桌面创建 Quillet 的快捷方式；拖到其上的文件将加入加解密列表。"
LangString DescTypes ${LANG_ENGLISH} "Double-clicking an encrypted .nef or .nez file opens it in Quillet."
LangString DescTypes ${LANG_SIMPCHINESE} "双击 .nef 或 .nez 加密文件时用 Quillet 打开。"
LangString DescVerb ${LANG_ENGLISH} "Adds $\"用 Quillet 加解密$\" (encrypt or decrypt with Quillet) to the right-click menu."
LangString DescVerb ${LANG_SIMPCHINESE} "在右键菜单中加入“用 Quillet 加解密”。"
LangString ProgramRunning ${LANG_ENGLISH} "Quillet is running. Close it, then click Retry."
LangString ProgramRunning ${LANG_SIMPCHINESE} "Quillet 正在运行，请先关闭它，再点击“重试”。"
LangString AskUserData ${LANG_ENGLISH} "Also remove the settings of Quillet, the remembered password and the activity log?"
LangString AskUserData ${LANG_SIMPCHINESE} "是否同时删除 Quillet 的设置、记住的密码及操作日志？"

; Every running copy of the program holds this lock: its files cannot be replaced or deleted
; meanwhile. A silent run ends at once (exit code 2).
!macro PROGRAM_CLOSED_FUNCTION UN
Function ${UN}WaitForProgramToClose
  retry:
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\QuilletSingleInstance") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY retry
    Abort
  ${EndIf}
FunctionEnd
!macroend
!insertmacro PROGRAM_CLOSED_FUNCTION ""
!insertmacro PROGRAM_CLOSED_FUNCTION "un."

Function .onInit
  SetShellVarContext current
  Call WaitForProgramToClose
FunctionEnd

Section "$(SectionProgram)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\ravel.exe"
  File "${STAGE}\quillet.exe"
  File "${STAGE}\${GUIDE}"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.txt"
  CreateDirectory "$INSTDIR\${UNINSTALLER_FOLDER}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALLER}"

  ; Shortcuts start in the program folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "${MENU_SHORTCUT}" "$INSTDIR\ravel.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ravel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "$(SectionDesktop)" SecDesktop
  SetOutPath "$INSTDIR"
  CreateShortcut "${DESKTOP_SHORTCUT}" "$INSTDIR\ravel.exe"
SectionEnd

Section "$(SectionTypes)" SecTypes
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}" "" "${FILE_TYPE_NAME}"
  WriteRegStr HKCU "Software\Classes\${FILE_TYPE}\shell\open\command" "" '"$INSTDIR\ravel.exe" "%1"'
  WriteRegStr HKCU "Software\Classes\.nef" "" "${FILE_TYPE}"
  WriteRegStr HKCU "Software\Classes\.nez" "" "${FILE_TYPE}"
SectionEnd

; Every selected item is handed to the program on a command line of its own.
!macro WRITE_VERB CLASS
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${VERB}" "" "用 Quillet 加解密"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${VERB}" "Icon" "$INSTDIR\ravel.exe,0"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${VERB}" "MultiSelectModel" "Player"
  WriteRegStr HKCU "Software\Classes\${CLASS}\shell\${VERB}\command" "" '"$INSTDIR\ravel.exe" "%1"'
!macroend

Section "$(SectionVerb)" SecVerb
  !insertmacro WRITE_VERB "*"
  !insertmacro WRITE_VERB "Directory"
SectionEnd

Section "-finish"
  ; The size of what was installed, in KiB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(DescProgram)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "$(DescDesktop)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecTypes} "$(DescTypes)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecVerb} "$(DescVerb)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; --- Uninstaller -------------------------------------------------------------------------------

Function un.onInit
  SetShellVarContext current
  ; The uninstaller's folder is the subfolder; the program folder is the one above it.
  ${GetFileName} "$INSTDIR" $0
  ${If} $0 == "${UNINSTALLER_FOLDER}"
    ${GetParent} "$INSTDIR" $INSTDIR
  ${EndIf}
  Call un.WaitForProgramToClose
FunctionEnd

; Deletes a file of the program folder, whatever its attributes (the program hides some).
!macro DELETE_FILE NAME
  SetFileAttributes "$INSTDIR\${NAME}" NORMAL
  Delete "$INSTDIR\${NAME}"
!macroend

Section "Uninstall"
  ; The program's files, and those it writes beside itself, by name: nothing else in the folder
  ; is touched.
  !insertmacro DELETE_FILE "ravel.exe"
  !insertmacro DELETE_FILE "quillet.exe"
  !insertmacro DELETE_FILE "${GUIDE}"
  !insertmacro DELETE_FILE "readme.txt"
  !insertmacro DELETE_FILE "myzip.dll"
  !insertmacro DELETE_FILE "cryptdll.dll"
  !insertmacro DELETE_FILE "clean.bat"
  !insertmacro DELETE_FILE "clean.lock"
  !include "${LICENSES}"
  RMDir "$INSTDIR\licenses"

  Delete "${MENU_SHORTCUT}"
  Delete "${DESKTOP_SHORTCUT}"

  ; The file types, where they still name this program's type.
  ReadRegStr $0 HKCU "Software\Classes\.nef" ""
  ${If} $0 == "${FILE_TYPE}"
    DeleteRegValue HKCU "Software\Classes\.nef" ""
    DeleteRegKey /ifempty HKCU "Software\Classes\.nef"
  ${EndIf}
  ReadRegStr $0 HKCU "Software\Classes\.nez" ""
  ${If} $0 == "${FILE_TYPE}"
    DeleteRegValue HKCU "Software\Classes\.nez" ""
    DeleteRegKey /ifempty HKCU "Software\Classes\.nez"
  ${EndIf}
  DeleteRegKey HKCU "Software\Classes\${FILE_TYPE}"
  DeleteRegKey HKCU "Software\Classes\*\shell\${VERB}"
  DeleteRegKey HKCU "Software\Classes\Directory\shell\${VERB}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; The user's data stays unless the user asks otherwise (a silent uninstall keeps it).
  ${IfNot} ${Silent}
    MessageBox MB_YESNO|MB_ICONQUESTION "$(AskUserData)" /SD IDNO IDNO keep_user_data
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Tessaly"
    !insertmacro DELETE_FILE "remenber.log"
    !insertmacro DELETE_FILE "localset"
    keep_user_data:
  ${EndIf}

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALLER}"
  RMDir "$INSTDIR\${UNINSTALLER_FOLDER}"
  ; The folder goes when nothing is left in it.
  RMDir "$INSTDIR"
SectionEnd
