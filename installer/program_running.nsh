; Whether Quillet runs: every running copy of the program holds this lock, and its files cannot be
; replaced or deleted meanwhile. Sets $0 to 1 when it runs, 0 when not.
!macro PROGRAM_RUNNING
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\QuilletSingleInstance") p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $0 1
  ${Else}
    StrCpy $0 0
  ${EndIf}
!macroend
