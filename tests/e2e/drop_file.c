/* Drops one file on a window the way a file manager does: the source side of
 * the XDND protocol (enter, position, drop, then the "text/uri-list" selection
 * the target asks for), waiting for the target's status and finish.
 * Usage: drop_file WINDOW_ID X Y URI   (X and Y in the window's pixels) */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static Display* display;
static Window source, target;

static void send_message(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)source;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

/* Serves selection requests until a client message of `wanted` arrives or 5 s pass. */
static int wait_for(Atom wanted, char const* uri_list, Atom uri_type)
{
    time_t const give_up = time(NULL) + 5;
    while (time(NULL) < give_up) {
        if (!XPending(display)) {
            struct timespec pause = {0, 10 * 1000 * 1000};
            nanosleep(&pause, NULL);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == wanted) return 1;
        if (event.type != SelectionRequest) continue;
        XSelectionRequestEvent const* request = &event.xselectionrequest;
        XEvent reply = {0};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request->requestor;
        reply.xselection.selection = request->selection;
        reply.xselection.target = request->target;
        reply.xselection.time = request->time;
        reply.xselection.property = None;
        if (request->target == uri_type) {
            Atom property = request->property != None ? request->property : request->target;
            XChangeProperty(display, request->requestor, property, uri_type, 8, PropModeReplace,
                            (unsigned char const*)uri_list, (int)strlen(uri_list));
            reply.xselection.property = property;
        }
        XSendEvent(display, request->requestor, False, NoEventMask, &reply);
        XFlush(display);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: drop_file WINDOW_ID X Y URI\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "drop_file: cannot open the display\n");
        return 1;
    }
    target = (Window)strtoul(argv[1], NULL, 0);
    source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    char uri_list[4096];
    snprintf(uri_list, sizeof uri_list, "%s\r\n", argv[4]);

    Atom const selection = XInternAtom(display, "XdndSelection", False);
    Atom const uri_type = XInternAtom(display, "text/uri-list", False);
    XSetSelectionOwner(display, selection, source, CurrentTime);

    int root_x = 0, root_y = 0;
    Window child;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), atoi(argv[2]), atoi(argv[3]), &root_x,
                          &root_y, &child);

    send_message(XInternAtom(display, "XdndEnter", False), 5L << 24, (long)uri_type, None, None);
    send_message(XInternAtom(display, "XdndPosition", False), 0, ((long)root_x << 16) | root_y, CurrentTime,
                 (long)XInternAtom(display, "XdndActionCopy", False));
    if (!wait_for(XInternAtom(display, "XdndStatus", False), uri_list, uri_type)) {
        fprintf(stderr, "drop_file: the window never answered the drag\n");
        return 1;
    }
    send_message(XInternAtom(display, "XdndDrop", False), 0, CurrentTime, 0, 0);
    if (!wait_for(XInternAtom(display, "XdndFinished", False), uri_list, uri_type)) {
        fprintf(stderr, "drop_file: the window never finished the drop\n");
        return 1;
    }
    XCloseDisplay(display);
    return 0;
}
