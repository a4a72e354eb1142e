#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tarnwick::frontend {

// The controls of `frmMain`, in their tab order's sequence of creation, by the names the design
// gives them.
enum class Control
{
    labelProfilerXML,
    textProfilerXML,
    labelExportFolder,
    textExportFolder,
    cbStart,
    labelProgress,
    labelCopyright,
};

enum class ControlKind
{
    Label,
    TextBox,
    Button,
};

// One control as the window shows it at 96 dots per inch; a window on a denser screen scales it.
struct ControlLayout
{
    Control control;
    std::string_view name;
    ControlKind kind;
    std::string_view text; // at start; labelCopyright's is creditText()
    int left;
    int top;
    int width;
    int height;
};

inline constexpr int kClientWidth = 379;
inline constexpr int kClientHeight = 197;

// Created in this order, so that the tab order is textProfilerXML, textExportFolder, cbStart.
inline constexpr std::array<ControlLayout, 7> kControls{{
    {Control::labelProfilerXML, "labelProfilerXML", ControlKind::Label,
     "Enter Path to DVD Profiler 3 XML file:", 24, 16, 265, 17},
    {Control::textProfilerXML, "textProfilerXML", ControlKind::TextBox, "", 24, 32, 265, 19},
    {Control::labelExportFolder, "labelExportFolder", ControlKind::Label,
     "Enter Path of folder where DVDXML Files should be created:", 24, 72, 345, 17},
    {Control::textExportFolder, "textExportFolder", ControlKind::TextBox, "", 24, 88, 265, 19},
    {Control::cbStart, "cbStart", ControlKind::Button, "Go!", 32, 128, 89, 33},
    {Control::labelProgress, "labelProgress", ControlKind::Label, "", 152, 128, 201, 25},
    {Control::labelCopyright, "labelCopyright", ControlKind::Label, "", 16, 176, 353, 17},
}};

inline constexpr const ControlLayout& layoutOf(Control control)
{
    return kControls[static_cast<std::size_t>(control)];
}

// The credit line at the bottom of the window: program name, version and what it does.
std::string creditText();

} // namespace tarnwick::frontend
