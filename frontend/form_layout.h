#pragma once

#include "conversion/messages.h"
#include "conversion/translation.h"

#include <array>
#include <cstddef>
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
    std::string_view
        text; // at start, in English (i18n::tr gives the shown text); labelCopyright's is creditText()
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
     i18n::translatable("Enter Path to DVD Profiler 3 XML file:"), 24, 16, 265, 17},
    {Control::textProfilerXML, "textProfilerXML", ControlKind::TextBox, "", 24, 32, 265, 19},
    {Control::labelExportFolder, "labelExportFolder", ControlKind::Label,
     i18n::translatable("Enter Path of folder where DVDXML Files should be created:"), 24, 72, 345, 17},
    {Control::textExportFolder, "textExportFolder", ControlKind::TextBox, "", 24, 88, 265, 19},
    {Control::cbStart, "cbStart", ControlKind::Button, i18n::translatable("Go!"), 32, 128, 89, 33},
    {Control::labelProgress, "labelProgress", ControlKind::Label, "", 152, 128, 201, 25},
    {Control::labelCopyright, "labelCopyright", ControlKind::Label, "", 16, 176, 353, 17},
}};

inline constexpr const ControlLayout& layoutOf(Control control)
{
    return kControls[static_cast<std::size_t>(control)];
}

// The two small "..." buttons at the right end of the path boxes, which open the platform's own
// dialog for a file or a folder. They sit in the free room right of the boxes, move none of the seven
// controls, and come after cbStart in the tab order.
enum class Chooser
{
    chooseProfilerXML,
    chooseExportFolder,
};

struct ChooserLayout
{
    Chooser chooser;
    std::string_view name;
    std::string_view text;
    std::string_view accessibleName; // what a screen reader says: the text alone says nothing
    Control box;                     // the box whose text a pick replaces
    int left;
    int top;
    int width;
    int height;
};

inline constexpr std::array<ChooserLayout, 2> kChoosers{{
    {Chooser::chooseProfilerXML, "cbChooseProfilerXML", "...",
     i18n::translatable("Choose the collection file"), Control::textProfilerXML, 293, 32, 32, 19},
    {Chooser::chooseExportFolder, "cbChooseExportFolder", "...",
     i18n::translatable("Choose the export folder"), Control::textExportFolder, 293, 88, 32, 19},
}};

inline constexpr const ChooserLayout& layoutOf(Chooser chooser)
{
    return kChoosers[static_cast<std::size_t>(chooser)];
}

// The texts that labelProgress shows, the widest that a run gives it included, so that the window is
// laid out to hold each of them whole. Each comes in the language in use, with its counts at the most
// digits a run shows: `for (const auto& sample : kProgressSamples)` gives std::string.
class ProgressSamples
{
public:
    static constexpr std::array<std::string_view, 4> kSources{
        messages::kLoading, messages::kProgress, messages::kFinished, messages::kWaitingForFolder};
    // A run's counts are at most seven digits, never grouped.
    static constexpr std::size_t kWidestCount = 9999999;

    static std::string shown(std::string_view source)
    {
        if (source == messages::kProgress)
            return progressText(kWidestCount, kWidestCount);
        return std::string(i18n::tr(source));
    }

    class Iterator
    {
    public:
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        constexpr explicit Iterator(std::size_t index = 0) : index_(index) {}
        std::string operator*() const { return shown(kSources[index_]); }
        constexpr Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        constexpr Iterator operator++(int)
        {
            auto before = *this;
            ++index_;
            return before;
        }
        friend constexpr bool operator==(const Iterator&, const Iterator&) = default;

    private:
        std::size_t index_;
    };

    constexpr Iterator begin() const { return Iterator(0); }
    constexpr Iterator end() const { return Iterator(kSources.size()); }
    static constexpr std::size_t size() { return kSources.size(); }
};

inline constexpr ProgressSamples kProgressSamples{};

struct Size
{
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What each control needs to show its text whole in the window's font, its own frame and margins
// included, in the window's pixels (a text box: its line). Measured by the window system that draws.
struct FormNeeds
{
    std::array<Size, kControls.size()> controls{};
    std::array<Size, kChoosers.size()> choosers{};
};

struct FormGeometry
{
    double scale = 1; // of the design, from the font's height (and, where the window scales, the DPI)
    Size minimum;     // the smallest client area; its height is the only one
    std::array<Rect, kControls.size()> controls{};
    std::array<Rect, kChoosers.size()> choosers{};

    const Rect& of(Control control) const { return controls[static_cast<std::size_t>(control)]; }
    const Rect& of(Chooser chooser) const { return choosers[static_cast<std::size_t>(chooser)]; }
};

// The window laid out from its font's measures for a client area `clientWidth` pixels wide.
//
// The design is scaled as a whole by the least factor at which every control's height holds its
// text, and never below `leastScale` (1 where the window system scales for the screen's density
// itself, as Qt does; DPI / 96 where the window does, as in Win32). So a font that the design holds
// gives the design exactly, and a larger font a larger window in the same proportions. A text wider
// than its scaled control widens the control, and the window widens to keep its right margin. Any
// width beyond the smallest goes to the labels and the boxes; the choosers keep to the right.
FormGeometry layOutForm(const FormNeeds& needs, double leastScale, int clientWidth = 0);

// The credit line at the bottom of the window: program name, version and what it does.
std::string creditText();

} // namespace tarnwick::frontend
