#include "forms.h"

#include <algorithm>

#include "backend.h"
#include "fonts.h"
#include "stop_signals.h"

namespace platform {

TBitmap& TImage::Picture() {
    if (picture_ == nullptr) picture_ = std::make_unique<TBitmap>(Width, Height);
    return *picture_;
}

HWND TForm::Handle() const { return backend::MainWindow(); }

void TForm::Close() {
    TCloseAction action = TCloseAction::caHide;
    if (OnClose) OnClose(this, action);
    if (action != TCloseAction::caNone) Application->Terminate();
}

void TForm::AfterConstruction() {
    if (OnCreate) OnCreate(this);
}

void TForm::BeforeDestruction() {
    if (OnDestroy) OnDestroy(this);
}

TImage* TForm::AddImage() {
    auto image = std::make_unique<TImage>();
    images_.push_back(image.get());
    components_.push_back(std::move(image));
    return images_.back();
}

TTimer* TForm::AddTimer() {
    auto timer = std::make_unique<TTimer>();
    timers_.push_back(timer.get());
    components_.push_back(std::move(timer));
    return timers_.back();
}

void TForm::Show() {
    backend::ShowWindow({Left, Top, Width, Height, Caption, BorderStyle == TFormBorderStyle::bsNone});
    if (Icon != nullptr) backend::SetWindowIcon(*Icon);
    Paint();
}

namespace {

bool IsEmpty(const TRect& r) { return r.left >= r.right || r.top >= r.bottom; }

TRect Intersection(const TRect& a, const TRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

TRect Union(const TRect& a, const TRect& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Contains(const TRect& outer, const TRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

TForm::Painted TForm::Record(const TImage& image) {
    const TBitmap* picture = image.CurrentPicture();
    if (!image.Visible || picture == nullptr) return {picture, picture != nullptr ? picture->ChangeCount() : 0, {}};
    return {picture,
            picture->ChangeCount(),
            {image.Left, image.Top, image.Left + std::min(image.Width, picture->Width()),
             image.Top + std::min(image.Height, picture->Height())}};
}

bool TForm::NeedsPaint() const {
    if (painted_.size() != images_.size()) return true;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const TBitmap* picture = images_[i]->CurrentPicture();
        if (picture != painted_[i].picture) return true;
        if (picture != nullptr && picture->ChangeCount() != painted_[i].changeCount) return true;
    }
    return false;
}

// True when every image is where it was, as it was, with the same picture,
// and the form kept its size: then only the areas of pictures drawn on since
// have changed.
bool TForm::OnlyPicturesDrawnOn() const {
    if (paintBuffer_ == nullptr || paintBuffer_->Width() != Width || paintBuffer_->Height() != Height) return false;
    if (painted_.size() != images_.size()) return false;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const Painted now = Record(*images_[i]);
        const Painted& then = painted_[i];
        if (now.picture != then.picture || now.area.left != then.area.left || now.area.top != then.area.top ||
            now.area.right != then.area.right || now.area.bottom != then.area.bottom)
            return false;
    }
    return true;
}

void TForm::Paint() {
    if (paintBuffer_ == nullptr || paintBuffer_->Width() != Width || paintBuffer_->Height() != Height)
        paintBuffer_ = std::make_unique<TBitmap>(Width, Height);
    PaintArea({0, 0, Width, Height});
}

// A frame changes one picture, a third of the window at 800 x 600; the rest
// of the off-screen image still holds what the window shows.
void TForm::PaintChanges() {
    if (!OnlyPicturesDrawnOn()) {
        Paint();
        return;
    }
    TRect changed{};
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (painted_[i].picture != nullptr && painted_[i].picture->ChangeCount() != painted_[i].changeCount)
            changed = Union(changed, painted_[i].area);
    changed = Intersection(changed, {0, 0, Width, Height});
    const TImage* alone = OnlyImageIn(changed);
    RecordPainted();
    if (IsEmpty(changed)) return;  // drawn on, but not shown
    if (alone == nullptr) {
        PaintArea(changed);
        return;
    }
    // One picture covers the area and nothing lies over it: it goes to the
    // window as it is. The off-screen image is left behind there, which does
    // no harm: a later paint of that area composes it anew.
    backend::Present(*alone->CurrentPicture(),
                     {changed.left - alone->Left, changed.top - alone->Top, changed.right - alone->Left,
                      changed.bottom - alone->Top},
                     changed.left, changed.top);
}

// The image whose picture covers all of `area` when no other picture shows
// there; null if there is none.
const TImage* TForm::OnlyImageIn(const TRect& area) const {
    const TImage* found = nullptr;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const TRect& shown = painted_[i].area;
        if (IsEmpty(Intersection(shown, area))) continue;
        if (found != nullptr || !Contains(shown, area)) return nullptr;
        found = images_[i];
    }
    return found;
}

void TForm::RecordPainted() {
    painted_.clear();
    for (TImage* image : images_) painted_.push_back(Record(*image));
}

// Composes `area` of the client area off screen and hands it over at once,
// so a repaint never shows a half-drawn window. The form's colour is left
// out where one picture covers the whole area anyway.
void TForm::PaintArea(const TRect& area) {
    TCanvas& canvas = paintBuffer_->Canvas();
    RecordPainted();
    bool covered = false;
    for (const Painted& shown : painted_) covered = covered || Contains(shown.area, area);
    if (!covered) canvas.FillRect(area, Color);
    canvas.CopyMode = SRCCOPY;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const TRect part = Intersection(painted_[i].area, area);
        if (IsEmpty(part)) continue;
        const int32_t left = images_[i]->Left, top = images_[i]->Top;
        canvas.CopyRect(part, painted_[i].picture->Canvas(),
                        {part.left - left, part.top - top, part.right - left, part.bottom - top});
    }
    backend::Present(*paintBuffer_, area, area.left, area.top);
}

// The signals are caught before anything else starts, so that from here on
// a signal ends the run through the window's close.
bool TApplication::Initialize() {
    if (!initialized_) {
        CatchStopSignals();
        initialized_ = backend::Initialize(error_);
    }
    return initialized_;
}

void TApplication::Adopt(TForm* form, std::function<void()> forget) { forms_.push_back({form, std::move(forget)}); }

void TApplication::Dispatch(TForm& form, int32_t timerId) {
    if (timerId < 0 || static_cast<std::size_t>(timerId) >= form.timers_.size()) return;
    TTimer* timer = form.timers_[static_cast<std::size_t>(timerId)];
    if (timer->Enabled && timer->OnTimer) timer->OnTimer(timer);
}

void TApplication::Run() {
    if (!Start()) return;
    while (!terminated_) Step(backend::WaitMessage());
    Finish();
}

bool TApplication::Start() {
    TForm* form = MainForm();
    if (form == nullptr || terminated_) return false;
    form->Show();
    for (std::size_t id = 0; id < form->timers_.size(); ++id)
        if (form->timers_[id]->Enabled) backend::StartTimer(static_cast<int32_t>(id), form->timers_[id]->Interval);
    return true;
}

void TApplication::Step(const backend::Message& delivered) {
    TForm* form = MainForm();
    if (form == nullptr || terminated_) return;
    backend::Message message = delivered;
    // Timer ticks bring the loop round often enough to answer a signal
    // promptly; one caught during start-up is answered by the first
    // message.
    if (TakeStopSignal()) message = {backend::MessageKind::CloseRequest, 0};
    switch (message.kind) {
        case backend::MessageKind::Tick: Dispatch(*form, message.timerId); break;
        case backend::MessageKind::CloseRequest: form->Close(); break;
        case backend::MessageKind::Repaint: form->Paint(); break;
        case backend::MessageKind::Quit: terminated_ = true; break;
    }
    if (form->NeedsPaint()) form->PaintChanges();
}

void TApplication::Finish() { backend::StopTimers(); }

void TApplication::Done() {
    backend::StopTimers();
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
        it->form->BeforeDestruction();
        delete it->form;
        it->forget();
    }
    forms_.clear();
    if (initialized_) backend::Shutdown();
    initialized_ = false;
    terminated_ = false;
}

namespace {
TApplication application;
const TScreen screen;
}  // namespace

TApplication* const Application = &application;
const TScreen* const Screen = &screen;

int32_t TScreen::Width() const { return backend::ScreenWidth(); }
int32_t TScreen::Height() const { return backend::ScreenHeight(); }
int32_t TScreen::PixelsPerInch() const { return kPixelsPerInch; }

}  // namespace platform
