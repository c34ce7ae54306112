#include "forms.h"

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

bool TForm::NeedsPaint() const {
    if (painted_.size() != images_.size()) return true;
    for (std::size_t i = 0; i < images_.size(); ++i) {
        const TBitmap* picture = images_[i]->CurrentPicture();
        if (picture != painted_[i].picture) return true;
        if (picture != nullptr && picture->ChangeCount() != painted_[i].changeCount) return true;
    }
    return false;
}

// Composes the whole client area off screen and hands it over at once, so a
// repaint never shows a half-drawn window.
void TForm::Paint() {
    if (paintBuffer_ == nullptr || paintBuffer_->Width() != Width || paintBuffer_->Height() != Height)
        paintBuffer_ = std::make_unique<TBitmap>(Width, Height);
    TCanvas& canvas = paintBuffer_->Canvas();
    canvas.FillRect({0, 0, Width, Height}, Color);
    canvas.CopyMode = SRCCOPY;
    painted_.clear();
    for (TImage* image : images_) {
        const TBitmap* picture = image->CurrentPicture();
        painted_.push_back({picture, picture != nullptr ? picture->ChangeCount() : 0});
        if (!image->Visible || picture == nullptr) continue;
        const int32_t width = std::min(image->Width, picture->Width());
        const int32_t height = std::min(image->Height, picture->Height());
        canvas.CopyRect({image->Left, image->Top, image->Left + width, image->Top + height}, picture->Canvas(),
                        {0, 0, width, height});
    }
    backend::Present(*paintBuffer_);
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
    TForm* form = MainForm();
    if (form == nullptr || terminated_) return;
    form->Show();
    for (std::size_t id = 0; id < form->timers_.size(); ++id)
        if (form->timers_[id]->Enabled) backend::StartTimer(static_cast<int32_t>(id), form->timers_[id]->Interval);
    while (!terminated_) {
        backend::Message message = backend::WaitMessage();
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
        if (form->NeedsPaint()) form->Paint();
    }
    backend::StopTimers();
}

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
