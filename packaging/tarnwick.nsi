; The Windows installer of Tarnwick, for the current user only: no administrator rights, the programs
; under the user's own programs folder, a Start-menu shortcut and an entry in Apps & features.
; cmake/windows-package.cmake builds it from the staged folder:
;   makensis -DVERSION=0.2.0.4 -DDISPLAY_VERSION=0.02.0004 -DSTAGE=FOLDER -DICON=Tarnwick.ico
;            -DOUTFILE=Tarnwick-0.2.0.4-setup.exe -DLANGUAGES=installer_languages.nsh tarnwick.nsi
; It speaks the user's language of Windows where it has it (English, German, French), else English:
; NSIS's own pages in its language files, the installer's own texts as LangStrings in LANGUAGES,
; which packaging/nsis_lang_strings.cpp makes from the programs' catalogues (translations/*.po).
; Silent for deployment: "/S" installs, "/D=FOLDER" (last) chooses the folder; "Uninstall.exe /S"
; removes it, keeping the user's remembered paths unless "/RemoveSettings" is given too. A silent
; install over a newer version needs "/AllowDowngrade". Exit codes besides NSIS's own (0 done, 1
; cancelled, 2 stopped by a failure): 3 while Tarnwick runs, 4 over a newer version; nothing is
; changed then (README.txt.in says the same).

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
!include WordFunc.nsh

!define PRODUCT "Tarnwick"
!define PUBLISHER "The Tarnwick developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"
!define SETTINGS_KEY "Software\Tarnwick"
!define MINIMUM_WINDOWS "Windows 7 SP1"
; Both programs hold this mutex while they run (win32/running_marker.h).
!define RUNNING_MARKER "Local\Tarnwick-Running"
!define SYNCHRONIZE 0x00100000
!define EXIT_RUNNING 3
!define EXIT_NEWER_INSTALLED 4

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
!define MUI_WELCOMEPAGE_TEXT "$(WELCOME_TEXT)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tarnwick.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\$(README_FILE)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; MUI_LANGUAGE for each language, English first (the fallback), and the installer's texts in it.
!include "${LANGUAGES}"

; A running program holds its file open, and the window writes its settings back when it closes: an
; install or an uninstall while it runs would leave a broken copy behind, or undo the removal of the
; settings. So both look before they remove or write anything; silently they end and change nothing.
!macro RefuseWhileRunning
    ${Do}
        System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MARKER}") p .r9'
        ${If} $9 == 0
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r9)'
        ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RUNNING)" /SD IDCANCEL IDRETRY`
            SetErrorLevel ${EXIT_RUNNING}
            Quit
        ${EndIf}
    ${Loop}
!macroend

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
        MessageBox MB_OK|MB_ICONSTOP "$(NEEDS_WINDOWS)" /SD IDOK
        Abort
    ${EndIf}
    ${If} ${IsWin7}
    ${AndIfNot} ${AtLeastServicePack} 1
        MessageBox MB_OK|MB_ICONSTOP "$(NEEDS_SERVICE_PACK)" /SD IDOK
        Abort
    ${EndIf}
    !insertmacro RefuseWhileRunning

    ; An older setup over a newer install goes on only when the user agrees; silently only with
    ; "/AllowDowngrade".
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $R0 != ""
        ${VersionCompare} "${DISPLAY_VERSION}" "$R0" $R1
        ${GetParameters} $R2
        ClearErrors
        ${GetOptions} $R2 "/AllowDowngrade" $R3
        ${If} $R1 == 2
        ${AndIf} ${Errors}
            ${IfNot} ${Cmd} `MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(NEWER_INSTALLED)" /SD IDNO IDYES`
                SetErrorLevel ${EXIT_NEWER_INSTALLED}
                Quit
            ${EndIf}
        ${EndIf}
    ${EndIf}
FunctionEnd

; Removes the copy in the folder on the stack through its own uninstaller, so that nothing it had and
; this version lacks stays behind. "_?=" runs it in place and waits; the remembered paths stay. It
; cannot remove itself that way, so that goes here, and the folder when nothing else is in it.
Function RemoveCopy
    Exch $R1
    Push $R2
    ${If} ${FileExists} "$R1\Uninstall.exe"
        ClearErrors
        ExecWait '"$R1\Uninstall.exe" /S _?=$R1' $R2
        ${If} ${Errors}
        ${OrIf} $R2 != 0
            MessageBox MB_OK|MB_ICONSTOP "$(NOT_REMOVED)" /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
        Delete "$R1\Uninstall.exe"
        RMDir "$R1"
    ${EndIf}
    Pop $R2
    Pop $R1
FunctionEnd

Section "Tarnwick"
    ; Again: the program may have been started while the pages were shown.
    !insertmacro RefuseWhileRunning
    ; The installed version goes first, from the folder it is registered in, whichever folder this
    ; install goes to: one copy is left, and it is the registered one. A copy that the chosen folder
    ; holds without being registered goes too.
    ReadRegStr $R0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 != ""
        Push $R0
        Call RemoveCopy
    ${EndIf}
    ${If} $R0 != $INSTDIR
        Push $INSTDIR
        Call RemoveCopy
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "${STAGE}\Tarnwick.exe"
    File "${STAGE}\tarnwick-convert.exe"
    !insertmacro InstallReadmes
    File "${STAGE}\LICENSE.txt"
    SetOutPath "$INSTDIR\notices"
    File "${STAGE}\notices\*.txt"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Tarnwick.lnk" "$INSTDIR\Tarnwick.exe" "" "$INSTDIR\Tarnwick.exe" 0 \
        SW_SHOWNORMAL "" "$(SHORTCUT_DESCRIPTION)"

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
    !insertmacro RefuseWhileRunning
FunctionEnd

Section "Uninstall"
    !insertmacro RefuseWhileRunning
    Delete "$INSTDIR\Tarnwick.exe"
    Delete "$INSTDIR\tarnwick-convert.exe"
    !insertmacro DeleteReadmes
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
    ${ElseIf} ${Cmd} `MessageBox MB_YESNO|MB_DEFBUTTON2 "$(REMOVE_SETTINGS)" /SD IDNO IDYES`
        DeleteRegKey HKCU "${SETTINGS_KEY}"
    ${EndIf}
SectionEnd
