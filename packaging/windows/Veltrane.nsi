; Veltrane's Windows installer: a per-user install, no administrator needed.
; makensis gets from the build (packaging/windows/CMakeLists.txt):
;   VERSION      the program's version, e.g. 1.0.0
;   OUTFILE      the installer to write
;   BUILD_DIR    the folder holding veltrane-proxy.exe (and Veltrane.exe when WITH_WINDOW is 1)
;   WITH_WINDOW  1 when Veltrane.exe is built, 0 while only the terminal tool is
;   LICENSE_SOURCE the licence text, LICENSE_FALLBACK the GPL-3 text used while that is missing
;   README_FILE  the README text
;   ICON_FILE    the program's icon (optional)

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!if /FileExists "${LICENSE_SOURCE}"
    !define LICENSE_FILE "${LICENSE_SOURCE}"
!else
    !define LICENSE_FILE "${LICENSE_FALLBACK}"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "Veltrane"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; The Run values: the login repair (written here, or by the program's "Repair Proxy at Login"),
; and "Start Veltrane at Login", which only the program writes.
!define REPAIR_VALUE "Veltrane Proxy Repair"
!define START_VALUE "Veltrane"
!define EMULATION_KEY "Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"
!define PUBLISHER "The Veltrane developers"
!define HOMEPAGE "https://github.com/veltrane/Veltrane"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3 or later"

!ifdef ICON_FILE
    !define MUI_ICON "${ICON_FILE}"
    !define MUI_UNICON "${ICON_FILE}"
!endif
!define MUI_ABORTWARNING

; The GPL asks nothing of someone who only runs the program: the page informs, Next goes on.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${PRODUCT} is free software under the GNU General Public License. You need not accept it to use the program."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!define MUI_PAGE_HEADER_TEXT "Options"
!define MUI_PAGE_HEADER_SUBTEXT "Choose what ${PRODUCT} sets up for you."
!define MUI_COMPONENTSPAGE_TEXT_TOP "${PRODUCT} is installed for you alone; no administrator is needed."
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!if ${WITH_WINDOW} == 1
    !define MUI_FINISHPAGE_RUN "$INSTDIR\Veltrane.exe"
!endif
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Files of a running Veltrane cannot be replaced or removed: say so and stop before anything changed.
!macro RefuseWhileRunning UN
Function ${UN}RefuseWhileRunning
    ${ForEach} $R9 0 1 + 1
        ${If} $R9 == 0
            StrCpy $R8 "$INSTDIR\Veltrane.exe"
        ${Else}
            StrCpy $R8 "$INSTDIR\veltrane-proxy.exe"
        ${EndIf}
        ${If} ${FileExists} $R8
            ClearErrors
            FileOpen $R7 $R8 a
            ${If} ${Errors}
                MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is running ($R8). End it (Exit in its File menu or its tray menu), then start this again." /SD IDOK
                SetErrorLevel 3
                Quit
            ${EndIf}
            FileClose $R7
        ${EndIf}
    ${Next}
FunctionEnd
!macroend
!insertmacro RefuseWhileRunning ""
!insertmacro RefuseWhileRunning "un."

; Removes a Run value only when it starts a program of this install, so that another copy's entry stays.
!macro RemoveOwnRunValue UN
Function ${UN}RemoveOwnRunValue
    Exch $R0 ; the value's name
    Push $R1
    Push $R2
    ReadRegStr $R1 HKCU "${RUN_KEY}" $R0
    ${If} $R1 != ""
        StrLen $R2 "$INSTDIR\"
        StrCpy $R2 $R1 $R2
        ${If} $R2 == "$INSTDIR\"
            DeleteRegValue HKCU "${RUN_KEY}" $R0
        ${Else}
            StrLen $R2 "$\"$INSTDIR\"
            StrCpy $R2 $R1 $R2
            ${If} $R2 == "$\"$INSTDIR\"
                DeleteRegValue HKCU "${RUN_KEY}" $R0
            ${EndIf}
        ${EndIf}
    ${EndIf}
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd
!macroend
!insertmacro RemoveOwnRunValue ""
!insertmacro RemoveOwnRunValue "un."

Section "${PRODUCT}" SecProgram
    SectionIn RO
    Call RefuseWhileRunning
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    ; Only the program's own files: proxy_backup.txt and its siblings, the user's list, stay as they are.
!if ${WITH_WINDOW} == 1
    File "${BUILD_DIR}/Veltrane.exe"
!endif
    File "${BUILD_DIR}/veltrane-proxy.exe"
    File "/oname=LICENSE.txt" "${LICENSE_FILE}"
    File "/oname=README.txt" "${README_FILE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

!if ${WITH_WINDOW} == 1
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Veltrane.exe" "" "$INSTDIR\Veltrane.exe" 0
    StrCpy $0 "$INSTDIR\Veltrane.exe,0"
!else
    ; Until the window is built, the entry opens what the terminal tool does and how to run it.
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\README.txt" "" "$INSTDIR\uninstall.exe" 0
    StrCpy $0 "$INSTDIR\uninstall.exe,0"
!endif

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\uninstall.exe$\""
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\uninstall.exe$\" /S"
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    SectionGetSize ${SecProgram} $1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Section "Repair the proxy at login" SecRepair
    WriteRegStr HKCU "${RUN_KEY}" "${REPAIR_VALUE}" "$\"$INSTDIR\veltrane-proxy.exe$\" off --if-left-on"
SectionEnd

Section "-Unticked options"
    ; An upgrade without the repair takes away the one an earlier install wrote.
    ${IfNot} ${SectionIsSelected} ${SecRepair}
        Push "${REPAIR_VALUE}"
        Call RemoveOwnRunValue
    ${EndIf}
    ; The program's "Repair Proxy at Login" follows the choice made here: it puts the value back at
    ; start while its option is on, which would undo an unticked box.
    CreateDirectory "$APPDATA\${PRODUCT}"
    ${If} ${SectionIsSelected} ${SecRepair}
        WriteINIStr "$APPDATA\${PRODUCT}\${PRODUCT}.ini" "Options" "RepairAtLogin" "True"
    ${Else}
        WriteINIStr "$APPDATA\${PRODUCT}\${PRODUCT}.ini" "Options" "RepairAtLogin" "False"
    ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "The program, its terminal tool veltrane-proxy, the README and the licence, a Start menu entry and an entry in Apps && features."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecRepair} "At every login, turn off a proxy that ${PRODUCT} set and could not turn off itself (a crash, a power cut)."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
    SetShellVarContext current
    ; An upgrade keeps the earlier choice: no repair value beside an installed copy means it was unticked.
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        ReadRegStr $1 HKCU "${RUN_KEY}" "${REPAIR_VALUE}"
        ${If} $1 == ""
            !insertmacro UnselectSection ${SecRepair}
        ${EndIf}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "Uninstall"
    Call un.RefuseWhileRunning

    ; A proxy an ended Veltrane left on would outlive the program that could turn it off.
    ${If} ${FileExists} "$INSTDIR\veltrane-proxy.exe"
        nsExec::ExecToLog '"$INSTDIR\veltrane-proxy.exe" off --if-left-on'
        Pop $0
        DetailPrint "veltrane-proxy off --if-left-on: exit status $0"
        ${If} $0 != 0
            MessageBox MB_OK|MB_ICONEXCLAMATION "A proxy ${PRODUCT} left on may still be set: veltrane-proxy could not turn it off (exit status $0). Turn it off in Internet Options, Connections, LAN settings." /SD IDOK
        ${EndIf}
    ${EndIf}

    ; The list is the user's: asked, kept by default and always when silent.
    ${If} ${FileExists} "$INSTDIR\proxy_backup*.txt"
        MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON1 "Keep your proxy list?$\n$\nYes keeps proxy_backup.txt in $INSTDIR for a later install of ${PRODUCT}. No deletes it." /SD IDYES IDYES keepList
        Delete "$INSTDIR\proxy_backup*.txt"
        Delete "$INSTDIR\.proxy_backup*.lock"
        keepList:
    ${EndIf}

    Delete "$INSTDIR\Veltrane.exe"
    Delete "$INSTDIR\veltrane-proxy.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    ; Not /r: a kept list, and anything else of the user's, stay with their folder.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    Push "${REPAIR_VALUE}"
    Call un.RemoveOwnRunValue
    Push "${START_VALUE}"
    Call un.RemoveOwnRunValue
    DeleteRegValue HKCU "${EMULATION_KEY}" "Veltrane.exe"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
