; The per-user installer: no administrator rights, into the user's own programs folder, which the
; user can write, so settings.json stays beside nowstrip.exe as in the portable zip.
; Built by scripts/windows/package.sh:
;   makensis -DVERSION=x.y.z -DSTAGE=<folder to install> -DFILES=<generated list> -DOUTFILE=<exe>
; Silent use: setup.exe /S [/AUTOSTART] [/D=<folder>]; uninstall.exe /S [/REMOVESETTINGS]
; Both end a strip running from the folder first; exit code 2 when files could not be replaced or
; removed.
; The program is 64-bit only, and so is the installer (Wine without 32-bit support runs it too).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "Sections.nsh"

!define APP "nowstrip"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define PUBLISHER "The nowstrip developers"

Name "${APP}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APP}"
VIAddVersionKey "FileDescription" "${APP} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${__FILEDIR__}/nowstrip.ico"
!define MUI_UNICON "${__FILEDIR__}/nowstrip.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\nowstrip.exe"
!define MUI_WELCOMEPAGE_TEXT "This installs ${APP} ${VERSION}, a small strip that shows what your \
media player is playing, with buttons for the previous track, play and pause, and the next \
track.$\r$\n$\r$\nIt installs for you alone and needs no administrator rights. A strip that \
is running is asked to quit first; your settings are kept.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Ends a strip running from $INSTDIR the way it is meant to end (--quit: it saves, and returns once
; the strip has ended), then waits until its files can be replaced. One it cannot end is not
; ended harder: the user is asked to quit it, and a silent run fails.
!macro END_RUNNING_STRIP UN
Function ${UN}end_running_strip
  IfFileExists "$INSTDIR\nowstrip.exe" 0 done
  ExecWait '"$INSTDIR\nowstrip.exe" --quit'
  StrCpy $1 0
  try:
    ; A process lets go of its files a moment after its lock. Only the program's own file tells
    ; that a strip still runs: a library held by another program (a scanner, a viewer) is no
    ; strip to wait for or to ask about, and the copying or removing that follows names it.
    ClearErrors
    FileOpen $2 "$INSTDIR\nowstrip.exe" a
    IfErrors busy
    FileClose $2
    Goto done
  busy:
    IntOp $1 $1 + 1
    IntCmp $1 50 ask
    Sleep 100
    Goto try
  ask:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${APP} is running from $INSTDIR and did not \
end when asked.$\r$\n$\r$\nQuit it (right-click the strip, then Quit) and choose Retry." \
      /SD IDCANCEL IDRETRY again
    SetErrorLevel 2
    Quit
  again:
    ExecWait '"$INSTDIR\nowstrip.exe" --quit'
    StrCpy $1 0
    Goto try
  done:
FunctionEnd
!macroend
!insertmacro END_RUNNING_STRIP ""
!insertmacro END_RUNNING_STRIP "un."

Section "${APP}" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call end_running_strip
  SetOutPath "$INSTDIR"
  ; A file still held is not skipped in silence: the install fails and says so.
  SetOverwrite try
  ClearErrors
  File /r "${STAGE}/*"
  IfErrors 0 +4
    MessageBox MB_OK|MB_ICONSTOP "Some files in $INSTDIR could not be replaced: a program still \
uses them. Nothing was started; run the installer again once ${APP} has quit." /SD IDOK
    SetErrorLevel 2
    Quit
  SetOverwrite on
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\nowstrip.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\nowstrip.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Not chosen unless asked for; a reinstall keeps the earlier choice.
Section /o "Start with Windows" SecAutostart
  WriteRegStr HKCU "${RUN_KEY}" "${APP}" '"$INSTDIR\nowstrip.exe"'
SectionEnd

Function .onInit
  ReadRegStr $0 HKCU "${RUN_KEY}" "${APP}"
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/AUTOSTART" $2
  ${IfNot} ${Errors}
  ${OrIf} $0 != ""
    !insertmacro SelectSection ${SecAutostart}
  ${EndIf}
FunctionEnd

; Leaving the box unticked on a reinstall takes the program out of the start-up list.
Function .onInstSuccess
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "${APP}"
  ${EndIf}
FunctionEnd

Section "un.${APP}"
  SectionIn RO
  SetShellVarContext current
  Call un.end_running_strip
  ; The list notes in $R9 each file it could not delete.
  StrCpy $R9 ""
  !include "${FILES}"
  StrCmp $R9 "" +4
    MessageBox MB_OK|MB_ICONEXCLAMATION "These files could not be removed from $INSTDIR:$R9" \
      /SD IDOK
    DetailPrint "Not removed:$R9"
    SetErrorLevel 2
  Delete "$INSTDIR\uninstall.exe"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${APP}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

Section /o "un.Remove my settings" SecRemoveSettings
  Delete "$INSTDIR\settings.json"
  Delete "$INSTDIR\settings.json.bak"
SectionEnd

; The folder goes only when nothing of the user's is left in it (settings, a fonts folder).
Section "-un.folder"
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/REMOVESETTINGS" $2
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecRemoveSettings}
  ${EndIf}
FunctionEnd
