/* Prints what the X server shows as the pointer: how many of its pixels are
 * not fully transparent, and its size, as "OPAQUE WIDTHxHEIGHT". The server
 * composes this image itself, so it is what a viewer sees whichever window
 * lies under the pointer and whatever the program did to its windows. */
#include <stdio.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "pointer_image: cannot open the display\n");
        return 2;
    }
    int eventBase = 0, errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        fprintf(stderr, "pointer_image: the X server has no XFIXES extension\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == NULL) {
        fprintf(stderr, "pointer_image: no pointer image\n");
        return 2;
    }
    unsigned long opaque = 0;
    const unsigned long pixels = (unsigned long)image->width * image->height;
    /* One ARGB pixel in each unsigned long; alpha is bits 24 to 31. */
    for (unsigned long i = 0; i < pixels; ++i)
        if ((image->pixels[i] >> 24 & 0xFF) != 0) ++opaque;
    printf("%lu %ux%u\n", opaque, image->width, image->height);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
