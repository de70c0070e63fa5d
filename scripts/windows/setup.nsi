; Varnel's setup program for 64-bit Windows, compiled by Debian's makensis
; (scripts/windows/setup.sh defines the values below and writes files.nsh).
;
; Per user, without administrator rights: the program folder defaults to
; %LOCALAPPDATA%\Programs\Varnel, the Start-menu shortcut and the entry under
; installed apps belong to the current user. /S installs silently, /D=FOLDER
; (last on the command line, unquoted) chooses the folder. Run over an
; installed Varnel, the setup removes that version's files first (with its own
; uninstaller) and installs into the same folder. The uninstaller removes the
; files it installed, its shortcut and its entry, nothing else: the browser
; setting and the working pictures in %APPDATA%\Varnel stay.
;
; Defined by setup.sh:
;   VERSION     the program version, four numbers (1.0.0.1)
;   STAGE       the installed tree to pack (cmake --install of the Windows build)
;   FILES_NSH   files.nsh: the uninstall commands for every file of STAGE
;   ICON        the program icon (.ico)
;   PANEL       the side picture of the first and last pages (164x314 bitmap)
;   OUTFILE     the setup program to write
;
; The setup speaks English and German: it asks which at start (preselecting
; the system's language), and the uninstaller speaks the language chosen at
; setup. Varnel itself follows the user's Windows language, not this choice.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel user

!define APP_NAME "Varnel"
!define PUBLISHER "Keltmoor"
!define WEB_ADDRESS "https://keltmoor.example.org/"
!define UNINSTALLER "Uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"

Name "${APP_NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
; An earlier installation's folder is the default for an upgrade.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2024 ${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PANEL}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "$(WelcomeText)"
!define MUI_FINISHPAGE_RUN "$INSTDIR\Varnel.exe"
; The language chosen at setup is kept for the uninstaller.
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "InstallerLanguage"
!define MUI_LANGDLL_ALLLANGUAGES

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_RESERVEFILE_LANGDLL

LangString WelcomeText ${LANG_ENGLISH} "Setup will install ${APP_NAME} ${VERSION} for you alone: no administrator rights are needed, and nothing changes for the other users of this computer.$\r$\n$\r$\nAn installed ${APP_NAME} is replaced by this version; your toolbar picture and working files stay.$\r$\n$\r$\nClose ${APP_NAME} before you go on, then click Next."
LangString WelcomeText ${LANG_GERMAN} "Dieses Setup installiert ${APP_NAME} ${VERSION} nur für Sie: Es sind keine Administratorrechte nötig, und für die anderen Benutzer dieses Computers ändert sich nichts.$\r$\n$\r$\nEin installiertes ${APP_NAME} wird durch diese Version ersetzt; Ihr Symbolleistenbild und Ihre Arbeitsdateien bleiben erhalten.$\r$\n$\r$\nSchließen Sie ${APP_NAME}, bevor Sie fortfahren, und klicken Sie dann auf „Weiter“."
LangString NewerInstalled ${LANG_ENGLISH} "${APP_NAME} $previousVersion is installed, which is newer than this setup's ${VERSION}.$\r$\nReplace it with ${VERSION}?"
LangString NewerInstalled ${LANG_GERMAN} "Installiert ist ${APP_NAME} $previousVersion, eine neuere Version als ${VERSION} aus diesem Setup.$\r$\nDurch ${VERSION} ersetzen?"
LangString Removing ${LANG_ENGLISH} "Removing ${APP_NAME} $previousVersion from $previousFolder"
LangString Removing ${LANG_GERMAN} "${APP_NAME} $previousVersion wird aus $previousFolder entfernt"
LangString NotRemoved ${LANG_ENGLISH} "${APP_NAME} $previousVersion could not be removed from $previousFolder (exit status $0)."
LangString NotRemoved ${LANG_GERMAN} "${APP_NAME} $previousVersion konnte nicht aus $previousFolder entfernt werden (Exit-Status $0)."

VIAddVersionKey /LANG=${LANG_GERMAN} "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=${LANG_GERMAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileDescription" "${APP_NAME} Setup"
VIAddVersionKey /LANG=${LANG_GERMAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_GERMAN} "LegalCopyright" "Copyright (C) 2024 ${PUBLISHER}"

Var previousFolder
Var previousVersion

; The shortcut and the shell folders are the current user's, in the setup and
; in the uninstaller alike.
Function .onInit
  SetShellVarContext current
  ; Asks for the language, unless the setup runs silently (/S).
  !insertmacro MUI_LANGDLL_DISPLAY
  ReadRegStr $previousFolder HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $previousVersion HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $previousVersion != ""
    ${VersionCompare} "$previousVersion" "${VERSION}" $0
    ${If} $0 == 1
      ; A newer version is installed: going back is the user's call, and a
      ; silent setup leaves the newer one alone.
      MessageBox MB_YESNO|MB_ICONQUESTION "$(NewerInstalled)" /SD IDNO IDYES +2
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Varnel" SecProgram
  SectionIn RO

  ; An installed version goes first, by its own uninstaller, so that no file
  ; it had and this version has not stays behind. Run in place (_?=), it
  ; finishes before the setup goes on; it keeps the user's data as always.
  ${If} $previousFolder != ""
  ${AndIf} ${FileExists} "$previousFolder\${UNINSTALLER}"
    DetailPrint "$(Removing)"
    ExecWait '"$previousFolder\${UNINSTALLER}" /S _?=$previousFolder' $0
    ${If} $0 != 0
      MessageBox MB_OK|MB_ICONSTOP "$(NotRemoved)" /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
    Delete "$previousFolder\${UNINSTALLER}"
    RMDir "$previousFolder"
  ${EndIf}

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\Varnel.exe" "" "$INSTDIR\Varnel.exe" 0

  ; The entry under installed apps.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Varnel.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEB_ADDRESS}"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Function un.onInit
  SetShellVarContext current
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "Uninstall"
  ; Exactly the files this version installed (files.nsh), then the folders
  ; they were in when empty: a file the user put there keeps its folder.
  !include "${FILES_NSH}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
