#include "platform/ui/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/ui/Controls.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"

namespace fs = std::filesystem;

namespace ui {

// Splits at the bars and takes the parts in pairs of description and patterns.
// "Text|*.txt;*.log||" gives the parts "Text", "*.txt;*.log" and two empty ones, so one filter
// with two patterns comes out.
std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<FileFilter> out;
  // A last description without patterns is dropped, and a pair of two empty parts ends the list.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    FileFilter f;
    f.description = parts[i];
    std::string p = parts[i + 1];
    size_t s = 0;
    while (s <= p.size()) {
      size_t semi = p.find(';', s);
      if (semi == std::string::npos) semi = p.size();
      std::string one = p.substr(s, semi - s);
      if (!one.empty()) f.patterns.push_back(one);
      s = semi + 1;
    }
    out.push_back(std::move(f));
  }
  // The result holds at least one filter; Fill indexes it and OnCommand takes a remainder by its
  // size, so neither could work with an empty list.
  if (out.empty()) out.push_back({"*.*", {"*.*"}});
  return out;
}

// Compares without regard to ASCII case and knows three forms: everything, "*." with an ending,
// and an exact name. "*.*" also lets through names without a dot.
bool MatchesPattern(const std::string& name, const std::string& pattern) {
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  std::string n = lower(name), p = lower(pattern);
  if (p == "*" || p == "*.*") return true;
  if (p.rfind("*.", 0) == 0) {
    // The dot stays part of the ending, so "*.txt" matches "Notes.TXT" but not "mytxt".
    std::string ext = p.substr(1);
    return n.size() >= ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0;
  }
  return n == p;
}

// Reports no errors: a folder that cannot be read gives an empty list, and a failure on the way
// ends the list with what was found so far.
std::vector<FolderEntry> ListFolder(const fs::path& folder, const FileFilter& filter) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Names that start with a dot are hidden by custom, so they are left out, folders included.
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    bool dir = it->is_directory(typeError);
    // Folders skip the filter, since otherwise the user could not walk into them.
    if (!dir && std::none_of(filter.patterns.begin(), filter.patterns.end(),
                             [&](const std::string& p) { return MatchesPattern(name, p); })) {
      continue;
    }
    entries.push_back({name, dir});
  }
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    // Names are compared byte by byte, so capital letters come before small ones.
    return a.folder != b.folder ? a.folder : a.name < b.name;
  });
  return entries;
}

fs::path HomeFolder() {
  std::error_code ec;
  const char* home = std::getenv("HOME");
  // HOME is used when it names an existing folder; otherwise the current directory stands in.
  if (home && *home && fs::is_directory(home, ec)) return home;
  return fs::current_path(ec);
}

bool AskToReplace(HWND owner, const fs::path& file, const std::string& caption) {
  return ShowMessageBox(owner, sys::FillPlaces(sys::Translate("%1 已存在。\n要替换它吗?"), {file.filename().string()}),
                        caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

}  // namespace ui

namespace {

constexpr int kFolderLabel = 100;
constexpr int kNameEdit = 101;
constexpr int kFilterLabel = 102;
constexpr int kFilterButton = 103;
constexpr int kUpButton = 104;
constexpr int kRowHeight = 20;

ui::DialogTemplate FileTemplate(bool open) {
  ui::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 280;
  t.cy = 200;
  t.caption = sys::Translate(open ? N_("打开") : ui::kSaveDialogCaption);
  t.fontName = "宋体";
  t.fontPoints = 9;
  t.items = {
      {kFolderLabel, ui::kStaticClass, "", SS_LEFT, 7, 7, 210, 10},
      {kUpButton, ui::kButtonClass, sys::Translate("上一级"), DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 223, 5, 50, 14},
      {kNameEdit, ui::kEditClass, "", DWORD(ES_AUTOHSCROLL) | WS_BORDER | WS_TABSTOP, 50, 158, 165, 14},
      {0xFFFF, ui::kStaticClass, sys::Translate("文件名:"), SS_LEFT, 7, 160, 40, 10},
      {kFilterLabel, ui::kStaticClass, "", SS_LEFT, 50, 180, 120, 10},
      {kFilterButton, ui::kButtonClass, sys::Translate("类型"), DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 175, 178, 40, 14},
      {IDOK, ui::kButtonClass, sys::Translate(open ? N_("打开(&O)") : N_("保存(&S)")),
       DWORD(BS_DEFPUSHBUTTON) | WS_TABSTOP, 223, 158, 50, 14},
      {IDCANCEL, ui::kButtonClass, sys::Translate("取消"), DWORD(BS_PUSHBUTTON) | WS_TABSTOP, 223, 178, 50, 14},
  };
  return t;
}

}  // namespace

// The folder listing: folders first, then the files the filter lets through.
class CFileDialog::FileList : public CWnd {
public:
  // The list calls back into its dialog through this plain pointer; the dialog owns the list, so
  // it must outlive it.
  explicit FileList(CFileDialog* owner) : owner_(owner) {}

  using Entry = ui::FolderEntry;

  void Load(const fs::path& folder, const ui::FileFilter& filter) {
    entries_ = ui::ListFolder(folder, filter);
    // Dropping the selection also keeps a quick further click in the new folder from counting as a
    // double click.
    selected_ = -1;
    top_ = 0;
    Invalidate();
  }

  const std::vector<Entry>& Entries() const { return entries_; }

protected:
  // OnPaint fills the whole client area, so erasing first would be wasted work.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    if (CFont* f = owner_->GetFont()) dc.SelectObject(f);
    dc.SetBkMode(TRANSPARENT);
    for (int i = top_; i < static_cast<int>(entries_.size()); ++i) {
      // Rows count from top_: with top_ at 3, entry 5 starts at 1 + 2 * 20 = 41.
      CRect row(1, 1 + (i - top_) * kRowHeight, r.right - 1, 1 + (i - top_ + 1) * kRowHeight);
      if (row.top >= r.bottom) break;
      if (i == selected_) dc.FillSolidRect(&row, RGB(204, 232, 255));
      CRect mark(row.left + 4, row.top + 5, row.left + 14, row.top + 15);
      dc.FillSolidRect(&mark, entries_[i].folder ? RGB(240, 200, 80) : RGB(200, 200, 200));
      CRect text(row.left + 20, row.top, row.right, row.bottom);
      dc.SetTextColor(RGB(0, 0, 0));
      dc.DrawText(entries_[i].name, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
  }

  void OnLButtonDown(UINT, CPoint p) override {
    // Reverses the row positions of OnPaint: with top_ at 3, a click at y = 45 gives 3 + 44 / 20 =
    // 5.
    int i = top_ + (p.y - 1) / kRowHeight;
    if (i < 0 || i >= static_cast<int>(entries_.size())) return;
    std::int64_t now = Desktop()->Clock().NowMs();
    // A double click is two clicks on the same row within 500 ms, judged by the desktop's clock.
    bool twice = i == selected_ && now - lastClickMs_ <= 500;
    lastClickMs_ = now;
    selected_ = i;
    Invalidate();
    // A copy, because Enter reloads entries_ and a reference into it would no longer be valid.
    const Entry e = entries_[static_cast<size_t>(i)];
    // The name goes into the field before OnOK runs below, since OnOK reads it from there.
    if (!e.folder) owner_->GetDlgItem(kNameEdit)->SetWindowText(e.name);
    if (twice) {
      if (e.folder) {
        owner_->Enter(owner_->folder_ / e.name);
      } else {
        owner_->OnOK();
      }
    }
  }

  BOOL OnMouseWheel(UINT, short delta, CPoint) override {
    // A delta of 120 moves three rows. The upper bound keeps the last entry in view, and the inner
    // max keeps the range valid for an empty list.
    top_ = std::clamp(top_ - delta / 40, 0, std::max(0, static_cast<int>(entries_.size()) - 1));
    Invalidate();
    return TRUE;
  }

private:
  CFileDialog* owner_;
  std::vector<Entry> entries_;
  int selected_ = -1;
  int top_ = 0;
  std::int64_t lastClickMs_ = -1000;
};

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : CDialog(FileTemplate(openFileDialog != FALSE), parent),
      m_flags(flags),
      open_(openFileDialog != FALSE),
      defaultExt_(defaultExt ? defaultExt : ""),
      fileName_(fileName ? fileName : ""),
      filters_(ui::ParseFileFilter(filter ? filter : "")) {
  if (filter) rawFilter_ = filter;
}

// Defined here because deleting the list needs the complete FileList type, which this file alone
// provides.
CFileDialog::~CFileDialog() = default;

std::string CFileDialog::GetFileName() const { return fs::path(path_).filename().string(); }

std::string CFileDialog::GetFileExt() const {
  std::string ext = fs::path(path_).extension().string();
  // Returned without the dot: "a.txt" gives "txt".
  return ext.empty() ? ext : ext.substr(1);
}

std::string CFileDialog::GetFolderPath() const { return fs::path(path_).parent_path().string(); }

INT_PTR CFileDialog::DoModal() {
  ui::Desktop* d = ui::Desktop::Current();
  if (!d) return IDCANCEL;
  folder_ = m_initialDir.empty() ? ui::HomeFolder() : fs::path(m_initialDir);
  ui::FileDialogRequest request{open_, rawFilter_, defaultExt_, fileName_, folder_.string()};
  // A hook's answer replaces the dialog on screen but passes the same checks in Accept; a name
  // refused there comes back as a cancel.
  if (auto answer = d->Dialogs().AskFileDialogHook(request)) {
    if (!answer->ok) return IDCANCEL;
    return Accept(answer->path) ? IDOK : IDCANCEL;
  }
  return CDialog::DoModal();
}

BOOL CFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect area(ui::DluToPixelsX(7), ui::DluToPixelsY(22), ui::DluToPixelsX(273), ui::DluToPixelsY(152));
  // The list must exist before Fill, which loads the folder into it.
  list_ = std::make_unique<FileList>(this);
  list_->Create("", "", WS_CHILD | WS_VISIBLE | WS_BORDER, area, this, 105);
  GetDlgItem(kNameEdit)->SetWindowText(fileName_);
  Fill();
  // The proposed name comes selected: a typed name replaces it.
  FocusControl(GetDlgItem(kNameEdit)->m_hWnd);
  // FALSE tells CreateFromTemplate that the focus is set; TRUE would move it to the first tab
  // stop.
  return FALSE;
}

void CFileDialog::Fill() {
  GetDlgItem(kFolderLabel)->SetWindowText(folder_.string());
  GetDlgItem(kFilterLabel)->SetWindowText(filters_[filterIndex_].description);
  list_->Load(folder_, filters_[filterIndex_]);
}

void CFileDialog::Enter(const fs::path& folder) {
  std::error_code ec;
  // A path that is not a folder leaves the dialog where it is.
  if (!fs::is_directory(folder, ec)) return;
  // Resolves ".." and links so the label shows a plain path; if that fails, the path is used as
  // given.
  folder_ = fs::weakly_canonical(folder, ec);
  if (ec) folder_ = folder;
  Fill();
}

BOOL CFileDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      // The root is its own parent path, so going up from there stays there.
      case kUpButton: Enter(folder_.parent_path()); return TRUE;
      case kFilterButton:
        // One button steps through the filters in turn: with three of them, 0, 1, 2 and back to 0.
        filterIndex_ = (filterIndex_ + 1) % filters_.size();
        Fill();
        return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CFileDialog::OnOK() {
  if (Accept(GetDlgItem(kNameEdit)->GetWindowText())) EndDialog(IDOK);
}

bool CFileDialog::Accept(std::string name) {
  if (name.empty()) return false;
  fs::path p(name);
  if (p.is_relative()) p = folder_ / p;
  std::error_code ec;
  if (fs::is_directory(p, ec)) {
    if (m_hWnd) {
      Enter(p);
      GetDlgItem(kNameEdit)->SetWindowText("");
    }
    return false;
  }
  if (!p.has_extension() && !defaultExt_.empty()) p += "." + defaultExt_;
  HWND owner = m_hWnd ? m_hWnd : (m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
  std::string caption = sys::Translate(open_ ? N_("打开") : ui::kSaveDialogCaption);
  if (!fs::is_directory(p.parent_path(), ec)) {
    ui::ShowMessageBox(owner, sys::FillPlaces(sys::Translate("路径不存在。\n%1"), {p.parent_path().string()}), caption,
                       MB_OK | MB_ICONWARNING);
    return false;
  }
  bool exists = fs::exists(p, ec);
  if (open_ && (m_flags & OFN_FILEMUSTEXIST) && !exists) {
    ui::ShowMessageBox(owner, sys::FillPlaces(sys::Translate("%1\n找不到文件。"), {p.filename().string()}), caption,
                       MB_OK | MB_ICONWARNING);
    return false;
  }
  if (!open_ && (m_flags & OFN_OVERWRITEPROMPT) && exists && !ui::AskToReplace(owner, p, caption)) return false;
  path_ = p.string();
  return true;
}
