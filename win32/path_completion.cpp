#include "win32/path_completion.h"

#include <algorithm>
#include <cstring>
#include <objbase.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <string>
#include <vector>

namespace tarnwick::win32 {

namespace {

std::wstring textOf(HWND edit)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// COM interfaces have no virtual destructor: a COM object deletes itself in its last Release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
// The entries of the folder that the text in the box names up to its last separator, each as that
// text followed by the entry's name, so that they begin with what was typed.
class FileSystemList final : public IEnumString, public IACList
{
public:
    FileSystemList(HWND edit, PathEntries entries)
        : edit_(edit), foldersOnly_(entries == PathEntries::FoldersOnly)
    {}
    FileSystemList(const FileSystemList&) = delete;
    FileSystemList& operator=(const FileSystemList&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID interfaceId, void** object) override
    {
        if (object == nullptr)
            return E_POINTER;
        if (IsEqualIID(interfaceId, IID_IUnknown) || IsEqualIID(interfaceId, IID_IEnumString)) {
            *object = static_cast<IEnumString*>(this);
        } else if (IsEqualIID(interfaceId, IID_IACList)) {
            *object = static_cast<IACList*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        return static_cast<ULONG>(InterlockedIncrement(&references_));
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const auto left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, LPOLESTR* entries, ULONG* fetched) override
    {
        ULONG given = 0;
        while (given < wanted && next_ < entries_.size()) {
            const auto& entry = entries_[next_];
            const auto bytes = (entry.size() + 1) * sizeof(wchar_t);
            auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (copy == nullptr)
                break;
            std::memcpy(copy, entry.c_str(), bytes);
            entries[given++] = copy;
            ++next_;
        }
        if (fetched != nullptr)
            *fetched = given;
        return given == wanted ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        next_ = std::min(entries_.size(), next_ + count);
        return next_ < entries_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        read(folderOfTheText());
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumString** copy) override
    {
        if (copy != nullptr)
            *copy = nullptr;
        return E_NOTIMPL;
    }

    // The completion names the folder it wants; the text of the box names the same one.
    HRESULT STDMETHODCALLTYPE Expand(PCWSTR) override { return S_OK; }

private:
    ~FileSystemList() = default;

    std::wstring folderOfTheText() const
    {
        auto text = textOf(edit_);
        const auto separator = text.find_last_of(L"\\/");
        if (separator == std::wstring::npos)
            return {};
        text.resize(separator + 1);
        return text;
    }

    // Reads the folder again only when the text names another one: the completion starts over at
    // every key.
    void read(const std::wstring& folder)
    {
        if (folder == folder_ && !folder.empty())
            return;
        folder_ = folder;
        entries_.clear();
        if (folder.empty())
            return;
        WIN32_FIND_DATAW found{};
        auto* search = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found,
                                        FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            const std::wstring name = found.cFileName;
            const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (name == L"." || name == L".." || (foldersOnly_ && !isFolder))
                continue;
            entries_.push_back(folder + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        std::sort(entries_.begin(), entries_.end());
    }

    LONG references_ = 1;
    HWND edit_;
    bool foldersOnly_;
    std::wstring folder_;
    std::vector<std::wstring> entries_;
    std::size_t next_ = 0;
};
#pragma GCC diagnostic pop

} // namespace

void attachPathCompletion(HWND edit, PathEntries entries)
{
    constexpr DWORD kOfferOnly = SHACF_AUTOSUGGEST_FORCE_ON | SHACF_AUTOAPPEND_FORCE_OFF;
    const DWORD source = entries == PathEntries::FoldersOnly ? SHACF_FILESYS_DIRS : SHACF_FILESYSTEM;
    if (SHAutoComplete(edit, source | kOfferOnly) == S_OK)
        return;
    // Wine's SHAutoComplete does nothing (S_FALSE), and its list of the file system offers no
    // entries: there the shell's completion object gets a list of the file system of our own.
    IAutoComplete2* completion = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AutoComplete, nullptr, CLSCTX_INPROC_SERVER, IID_IAutoComplete2,
                                reinterpret_cast<void**>(&completion))))
        return;
    auto* list = new FileSystemList(edit, entries);
    completion->SetOptions(ACO_AUTOSUGGEST);
    // The completion object keeps itself and its list alive for as long as the box lives.
    completion->Init(edit, static_cast<IEnumString*>(list), nullptr, nullptr);
    list->Release();
    completion->Release();
}

} // namespace tarnwick::win32
