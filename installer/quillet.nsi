; The Windows installer of Quillet: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Quillet. Built by scripts/release.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=a.b.c.d -DSTAGE=<folder> -DOUTFILE=<setup.exe> -DGUIDE=<name>
;            -DLICENSES=<licenses.nsh> -DLAUNCHER=<uninstall.exe>
;            [-DSIGN_COMMAND=<command that signs the file named by its last argument>] quillet.nsi
; STAGE holds ravel.exe, quillet.exe, the user guide (named by GUIDE) and licenses\*.txt;
; the file LICENSES deletes each of those by name (Delete "$INSTDIR\licenses\<name>.txt" lines).
; LAUNCHER is uninstall_launcher.nsi built: what the user starts to uninstall.
;
; The uninstaller and its launcher live in the subfolder "uninstall": the program's own reset
; deletes every file of the program folder but ravel.exe, and leaves the subfolders.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION | STAGE | OUTFILE | GUIDE | LICENSES | LAUNCHER
  !error "VERSION, STAGE, OUTFILE, GUIDE, LICENSES and LAUNCHER must be defined"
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
; The uninstaller is started through its launcher (see uninstall_launcher.nsi).
!define UNINSTALLER "remove.exe"
!define UNINSTALL_LAUNCHER "uninstall.exe"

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
!include "${__FILEDIR__}\program_running.nsh"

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

; The program's files cannot be replaced or deleted while it runs. A silent run ends at once
; (exit code 2).
!macro PROGRAM_CLOSED_FUNCTION UN
Function ${UN}WaitForProgramToClose
  retry:
  !insertmacro PROGRAM_RUNNING
  ${If} $0 = 1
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
  SetOutPath "$INSTDIR\${UNINSTALLER_FOLDER}"
  File "/oname=${UNINSTALL_LAUNCHER}" "${LAUNCHER}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALLER}"

  ; Shortcuts start in the program folder.
  SetOutPath "$INSTDIR"
  CreateShortcut "${MENU_SHORTCUT}" "$INSTDIR\ravel.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ravel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALL_LAUNCHER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALL_LAUNCHER}" /S'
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

Var RemoveUserData

Section "Uninstall"
  ; Asked before anything is gone, so that the answer still has something to keep; No unless the
  ; user chooses Yes. The user's data stays unless the user asks otherwise (a silent uninstall
  ; keeps it).
  StrCpy $RemoveUserData 0
  ${IfNot} ${Silent}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(AskUserData)" /SD IDNO IDNO keep_user_data
    StrCpy $RemoveUserData 1
    keep_user_data:
  ${EndIf}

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

  ${If} $RemoveUserData = 1
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Tessaly"
    !insertmacro DELETE_FILE "remenber.log"
    !insertmacro DELETE_FILE "localset"
    ; The records by which a later run knows the leftovers of a run that was killed.
    RMDir /r "$LOCALAPPDATA\Quillet\own-files"
    RMDir "$LOCALAPPDATA\Quillet"
  ${EndIf}

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALLER}"
  ; The launcher ends as soon as it has handed over: it may take a moment to be gone.
  StrCpy $0 0
  ${Do}
    Delete "$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALL_LAUNCHER}"
    ${IfNot} ${FileExists} "$INSTDIR\${UNINSTALLER_FOLDER}\${UNINSTALL_LAUNCHER}"
      ${Break}
    ${EndIf}
    IntOp $0 $0 + 1
    ${If} $0 >= 50
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
  RMDir "$INSTDIR\${UNINSTALLER_FOLDER}"
  ; The folder goes when nothing is left in it.
  RMDir "$INSTDIR"
SectionEnd
