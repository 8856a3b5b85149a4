; The Windows installer: for the current user only, without administrator rights, into
; %LOCALAPPDATA%\Programs\Marlowen. Built by scripts/windows-installer, which passes
;   VERSION  the project's version (host/CMakeLists.txt)
;   PROGRAM  marlowen.exe, ICON marlowen.ico, OUTFILE the installer to write.
; Silent: /S installs; "uninstall.exe /S" removes the program and keeps the settings,
; "uninstall.exe /S /REMOVESETTINGS" removes them too.

Unicode true
; The program is 64-bit only; a 64-bit installer also sees the registry as the program does.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!ifndef VERSION | PROGRAM | ICON | OUTFILE
  !error "makensis -DVERSION=... -DPROGRAM=... -DICON=... -DOUTFILE=... marlowen.nsi"
!endif

!define PRODUCT "Marlowen"
!define APP_ID "dev.ostravel.marlowen"
!define PUBLISHER "Ostravel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
; The program's single-instance window (platform/windows/win32/win32_single_instance.cpp).
!define INSTANCE_CLASS "${APP_ID}.instance"
; The Evergreen WebView2 Runtime's entry in Microsoft's updater.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_PAGE "https://developer.microsoft.com/microsoft-edge/webview2/"
!define WEBVIEW2_TITLE "Marlowen needs the WebView2 Runtime"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

; Before the pages, whose finish page shows one and reads the other.
Var Elevated
Var FinishText

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed program is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowFinish
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var WasRunning

; Sets $Elevated to 1 when this setup runs with administrator rights ("Run as administrator", or
; an account that Windows does not split): a program it started would inherit them, and with them
; the rights of whoever typed the administrator's password.
Function CheckElevated
  StrCpy $Elevated 0
  ; The current process (-1); TOKEN_QUERY (8).
  System::Call 'advapi32::OpenProcessToken(p -1, i 8, *p .r0) i .r1'
  ${If} $1 <> 0
    ; TokenElevation (20): non-zero when the token is elevated.
    System::Call 'advapi32::GetTokenInformation(p r0, i 20, *i .r2, i 4, *i .r3) i .r1'
    ${If} $1 <> 0
    ${AndIf} $2 <> 0
      StrCpy $Elevated 1
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
FunctionEnd

; Never with administrator rights: an elevated setup leaves the start to the user.
Function StartProgram
  ${If} $Elevated = 0
    Exec '"$INSTDIR\marlowen.exe"'
  ${EndIf}
FunctionEnd

Function ShowFinish
  ${If} $Elevated = 1
    ${NSD_Uncheck} $mui.FinishPage.Run
    ; SW_HIDE
    ShowWindow $mui.FinishPage.Run 0
  ${EndIf}
FunctionEnd

; Ends the user's running Marlowen, found through its single-instance window, and waits until it
; has gone, so that its files can be replaced or removed: asked first (WM_CLOSE, which the
; program answers as its Quit entry), ended if it does not go within ten seconds. Nothing is
; lost either way: the program writes every change when it happens. Sets $WasRunning to 1 when
; there was one.
!macro CLOSE_RUNNING prefix
Function ${prefix}CloseRunning
  StrCpy $WasRunning 0
  ; HWND_MESSAGE (-3): the window is a message-only window.
  System::Call 'user32::FindWindowExW(p -3, p 0, w "${INSTANCE_CLASS}", p 0) p .r0'
  ${If} $0 P<> 0
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i 0 r1)'
    ; PROCESS_TERMINATE | SYNCHRONIZE
    System::Call 'kernel32::OpenProcess(i 0x100001, i 0, i r1) p .r2'
    ${If} $2 P<> 0
      StrCpy $WasRunning 1
      DetailPrint "Closing the running ${PRODUCT}"
      ; WM_CLOSE
      System::Call 'user32::PostMessageW(p r0, i 0x10, p 0, p 0)'
      System::Call 'kernel32::WaitForSingleObject(p r2, i 10000) i .r3'
      ; WAIT_OBJECT_0 is 0.
      ${If} $3 <> 0
        System::Call 'kernel32::TerminateProcess(p r2, i 1)'
        System::Call 'kernel32::WaitForSingleObject(p r2, i 15000)'
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

Function .onInit
  SetShellVarContext current
  Call CheckElevated
  ${If} $Elevated = 1
    StrCpy $FinishText "${PRODUCT} has been installed on your computer.$\r$\n$\r$\nThis setup ran \
as administrator, so it does not start ${PRODUCT}: started from here, ${PRODUCT} would run with \
administrator rights. Start it from the Start menu."
  ${Else}
    StrCpy $FinishText "$(MUI_TEXT_FINISH_INFO_TEXT)"
  ${EndIf}
  ${IfNot} ${Silent}
    Call WarnWithoutWebView2
  ${EndIf}
FunctionEnd

; Without the runtime the program cannot draw a window: say so before anything is installed, and
; offer Microsoft's download page. A per-machine runtime registers in the 32-bit view of HKLM
; (WOW6432Node, seen from this 64-bit installer), a per-user one in HKCU.
Function WarnWithoutWebView2
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    Return
  ${EndIf}
  ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 != ""
  ${AndIf} $0 != "0.0.0.0"
    Return
  ${EndIf}
  StrCpy $2 "${PRODUCT} draws its windows with the Microsoft Edge WebView2 Runtime, which is not \
installed on this computer.$\r$\n$\r$\nOpen the WebView2 download page at Microsoft \
(${WEBVIEW2_PAGE}) now? Install the Evergreen Runtime from there before you start ${PRODUCT}; \
this setup goes on either way."
  ; MB_YESNO | MB_ICONINFORMATION; IDYES is 6.
  System::Call 'user32::MessageBoxW(p $HWNDPARENT, w r2, w "${WEBVIEW2_TITLE}", i 0x44) i .r1'
  ${If} $1 = 6
    ExecShell "open" "${WEBVIEW2_PAGE}"
  ${EndIf}
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  Call CloseRunning
  SetOutPath "$INSTDIR"
  File "/oname=marlowen.exe" "${PROGRAM}"
  File "/oname=marlowen.ico" "${ICON}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\marlowen.exe" "" "$INSTDIR\marlowen.ico"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\marlowen.ico"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "https://www.ostravel.dev/"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; An upgrade puts back the program it had to close, unless that would give it administrator
  ; rights.
  ${If} $WasRunning = 1
    ${If} $Elevated = 0
      Exec '"$INSTDIR\marlowen.exe"'
    ${Else}
      DetailPrint "${PRODUCT} is not started again: this setup runs as administrator"
      StrCpy $FinishText "${PRODUCT} has been upgraded.$\r$\n$\r$\nThis setup ran as \
administrator, so it does not start ${PRODUCT} again: started from here, ${PRODUCT} would run \
with administrator rights. Start it from the Start menu."
    ${EndIf}
  ${EndIf}
SectionEnd


Section "un.${PRODUCT}" SecUninstall
  SectionIn RO
  Call un.CloseRunning
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; Start at login (the program's own switch) and Windows' record of the user's choice for it.
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegValue HKCU "${APPROVED_KEY}" "${PRODUCT}"
  Delete "$INSTDIR\marlowen.exe"
  Delete "$INSTDIR\marlowen.ico"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: a file the user put there stays, and so does its folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Off unless chosen: a reinstall finds the settings and the sign-in where they were.
Section /o "un.Your settings, sign-in and log" SecSettings
  RMDir /r "$APPDATA\${APP_ID}"
  RMDir /r "$LOCALAPPDATA\${APP_ID}"
SectionEnd

; After the sections, whose numbers it needs.
Function un.onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSettings}
  ${EndIf}
FunctionEnd
