; The Windows installer of Tarnwick, for the current user only: no administrator rights, the programs
; under the user's own programs folder, a Start-menu shortcut and an entry in Apps & features.
; cmake/windows-package.cmake builds it from the staged folder:
;   makensis -DVERSION=0.2.0.4 -DDISPLAY_VERSION=0.02.0004 -DSTAGE=FOLDER -DICON=Tarnwick.ico
;            -DOUTFILE=Tarnwick-0.2.0.4-setup.exe tarnwick.nsi
; Silent for deployment: "/S" installs, "/D=FOLDER" (last) chooses the folder; "Uninstall.exe /S"
; removes it, keeping the user's remembered paths unless "/RemoveSettings" is given too.

; A 64-bit installer, as the programs are: it also runs under a Wine without 32-bit support.
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS Win7 Win8 Win8.1 Win10
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include WinVer.nsh
!include FileFunc.nsh

!define PRODUCT "Tarnwick"
!define PUBLISHER "The Tarnwick developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
!define SETTINGS_KEY "Software\Tarnwick"
!define MINIMUM_WINDOWS "Windows 7 SP1"

Name "${PRODUCT} ${DISPLAY_VERSION}"
OutFile "${OUTFILE}"
; FOLDERID_UserProgramFiles, where per-user programs live since Windows 7. An installed version's
; folder wins, so that an upgrade lands where the user put it.
InstallDir "$LOCALAPPDATA\Programs\Tarnwick"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${DISPLAY_VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${DISPLAY_VERSION} for you alone, without administrator rights.$\r$\n$\r$\n${PRODUCT} turns the collection file that DVD Profiler exports as XML into disc-ID files for media-center software.$\r$\n$\r$\nIt runs on ${MINIMUM_WINDOWS} and later.$\r$\n$\r$\nAn installed older version is replaced; your remembered paths stay."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tarnwick.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} ${DISPLAY_VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${DISPLAY_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${DISPLAY_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "Copyright (c) 2026 the Tarnwick developers, MIT licence"

Function .onInit
    SetShellVarContext current
    ${IfNot} ${AtLeastWin7}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs ${MINIMUM_WINDOWS} or later." /SD IDOK
        Abort
    ${EndIf}
    ${If} ${IsWin7}
    ${AndIfNot} ${AtLeastServicePack} 1
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} needs ${MINIMUM_WINDOWS} or later: install Service Pack 1 first." /SD IDOK
        Abort
    ${EndIf}
FunctionEnd

Section "Tarnwick"
    ; An installed version goes first, through its own uninstaller, so that nothing it had and this
    ; version lacks stays behind. "_?=" runs it in place and waits; the remembered paths stay.
    ${If} ${FileExists} "$INSTDIR\Uninstall.exe"
        ExecWait '"$INSTDIR\Uninstall.exe" /S _?=$INSTDIR'
        Delete "$INSTDIR\Uninstall.exe"
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "${STAGE}\Tarnwick.exe"
    File "${STAGE}\tarnwick-convert.exe"
    File "${STAGE}\README.txt"
    File "${STAGE}\LICENSE.txt"
    SetOutPath "$INSTDIR\notices"
    File "${STAGE}\notices\*.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Tarnwick.lnk" "$INSTDIR\Tarnwick.exe" "" "$INSTDIR\Tarnwick.exe" 0 \
        SW_SHOWNORMAL "" "${PRODUCT} ${DISPLAY_VERSION}: disc-ID files from DVD Profiler exports"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${DISPLAY_VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tarnwick.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Uninstall"
    Delete "$INSTDIR\Tarnwick.exe"
    Delete "$INSTDIR\tarnwick-convert.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\notices\*.txt"
    RMDir "$INSTDIR\notices"
    Delete "$INSTDIR\Uninstall.exe"
    ; Only when empty: whatever the user put there stays. So does the user's programs folder that the
    ; install may have created, unless nothing else is in it.
    RMDir "$INSTDIR"
    RMDir "$LOCALAPPDATA\Programs"
    Delete "$SMPROGRAMS\Tarnwick.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"

    ; The remembered paths are the user's: they go only when asked.
    ${un.GetParameters} $R0
    ClearErrors
    ${un.GetOptions} $R0 "/RemoveSettings" $R1
    ${IfNot} ${Errors}
        DeleteRegKey HKCU "${SETTINGS_KEY}"
    ${ElseIf} ${Cmd} `MessageBox MB_YESNO|MB_DEFBUTTON2 "Also remove the paths that ${PRODUCT} remembers (the collection file and the export folder)?" /SD IDNO IDYES`
        DeleteRegKey HKCU "${SETTINGS_KEY}"
    ${EndIf}
SectionEnd
