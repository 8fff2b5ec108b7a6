; What the user starts to uninstall Quillet: uninstall\uninstall.exe, beside the uninstaller
; itself (uninstall\remove.exe, written by quillet.nsi). Built by scripts/release.sh:
;   makensis -INPUTCHARSET UTF8 -DVERSION=a.b.c.d -DOUTFILE=<uninstall.exe>
;            [-DSIGN_COMMAND=<command that signs the file named by its last argument>] uninstall_launcher.nsi
;
; An NSIS uninstaller hands over to a copy of itself in the temporary folder and ends at once with
; exit code 0, before any of its script has run. So a silent uninstall that must refuse while
; Quillet runs says so from here, with exit code 2; otherwise this hands its command line to the
; uninstaller and ends with the uninstaller's exit code.

Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!ifndef VERSION | OUTFILE
  !error "VERSION and OUTFILE must be defined"
!endif
!ifdef SIGN_COMMAND
  !finalize '${SIGN_COMMAND} "%1"'
!endif

!define UNINSTALLER "remove.exe"

Name "Quillet"
OutFile "${OUTFILE}"
Icon "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "Quillet"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Quillet Uninstall"
VIAddVersionKey /LANG=0 "CompanyName" "Corvane"
VIAddVersionKey /LANG=0 "LegalCopyright" "Corvane"

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${__FILEDIR__}\program_running.nsh"

Function .onInit
  ${If} ${Silent}
    !insertmacro PROGRAM_RUNNING
    ${If} $0 = 1
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
  ${GetParameters} $1
  ClearErrors
  ExecWait '"$EXEDIR\${UNINSTALLER}" $1' $2
  ${If} ${Errors}
    SetErrorLevel 2
  ${Else}
    SetErrorLevel $2
  ${EndIf}
  Quit
FunctionEnd

Section
SectionEnd
