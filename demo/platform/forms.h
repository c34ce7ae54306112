// The application object with its message loop, the window (form) with
// image controls and timers, and the screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics.h"
#include "system.h"

namespace platform {

namespace backend {
struct Message;
}

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TTimer : public TObject {
public:
    uint32_t Interval = 1000;  // milliseconds
    bool Enabled = true;
    TNotifyEvent OnTimer;
};

// Shows its picture 1:1 at its top-left corner, clipped to its bounds.
class TImage : public TObject {
public:
    int32_t Left = 0, Top = 0, Width = 105, Height = 105;
    bool Visible = true;

    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
        Left = left;
        Top = top;
        Width = width;
        Height = height;
    }

    // Created on first use with the control's size at that moment.
    TBitmap& Picture();
    bool HasPicture() const { return picture_ != nullptr; }
    const TBitmap* CurrentPicture() const { return picture_.get(); }
    void SetPicture(std::unique_ptr<TBitmap> picture) { picture_ = std::move(picture); }

private:
    std::unique_ptr<TBitmap> picture_;
};

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TObject {
public:
    int32_t Left = 0, Top = 0, Width = 320, Height = 240;
    std::string Caption;
    TColor Color = clBtnFace;
    TFont Font;
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TWindowState WindowState = TWindowState::wsNormal;
    // A repaint is composed off screen, or comes straight from one finished
    // picture, so the window never shows half of one; the flag is kept for
    // the form's own record.
    bool DoubleBuffered = false;
    std::unique_ptr<TBitmap> Icon;

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;

    HWND Handle() const;
    // A close request: runs OnClose; unless it answers caNone, the
    // application terminates.
    void Close();

    // Runs OnCreate once the derived form has been built.
    void AfterConstruction();
    // Runs OnDestroy while the derived form still exists.
    void BeforeDestruction();

    void Show();
    bool NeedsPaint() const;
    // The whole client area.
    void Paint();
    // Only what changed since the last paint, where that is no more than
    // drawing on the images' pictures; otherwise the whole client area.
    void PaintChanges();

protected:
    TImage* AddImage();
    TTimer* AddTimer();

private:
    friend class TApplication;

    std::vector<std::unique_ptr<TObject>> components_;
    std::vector<TImage*> images_;  // in creation order, which is paint order
    std::vector<TTimer*> timers_;
    void PaintArea(const TRect& area);
    bool OnlyPicturesDrawnOn() const;
    const TImage* OnlyImageIn(const TRect& area) const;
    void RecordPainted();

    // What an image showed at the last paint; `area` is where, in the
    // client area (empty when hidden or without a picture).
    struct Painted {
        const TBitmap* picture;
        uint32_t changeCount;
        TRect area;
    };
    static Painted Record(const TImage& image);
    std::vector<Painted> painted_;
    std::unique_ptr<TBitmap> paintBuffer_;
};

class TApplication {
public:
    // False when there is no display; InitializeError() says why. First of
    // all, SIGINT and SIGTERM become close requests (stop_signals.h).
    bool Initialize();
    const std::string& InitializeError() const { return error_; }

    // The first form created is the main form. `reference` is set before the
    // form's OnCreate runs and cleared again by Done().
    template <class T>
    void CreateForm(T*& reference) {
        reference = new T();
        Adopt(reference, [&reference] { reference = nullptr; });
        reference->AfterConstruction();
    }

    // Shows the main form and delivers messages until Terminate(). A stop
    // signal takes the place of the next message as a close request.
    void Run();
    // Run() in its three parts, for a host that owns the loop and hands over
    // one message at a time, such as a browser's frame callback. Start shows
    // the main form and starts its timers; false when there is nothing to
    // run. Step answers one message and paints what it changed; it does
    // nothing once terminated. Finish stops the timers.
    bool Start();
    void Step(const backend::Message& message);
    void Finish();
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // Destroys the forms (their OnDestroy runs) and closes the display.
    void Done();

    TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().form; }

private:
    void Adopt(TForm* form, std::function<void()> forget);
    void Dispatch(TForm& form, int32_t timerId);

    struct Owned {
        TForm* form;
        std::function<void()> forget;  // clears the caller's reference
    };
    std::vector<Owned> forms_;
    bool initialized_ = false;
    bool terminated_ = false;
    std::string error_;
};

extern TApplication* const Application;

class TScreen {
public:
    int32_t Width() const;
    int32_t Height() const;
    int32_t PixelsPerInch() const;
};

extern const TScreen* const Screen;

}  // namespace platform
