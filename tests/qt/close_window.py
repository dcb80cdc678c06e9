"""Asks a window to close as a window manager does for its close button (WM_DELETE_WINDOW), with
no window manager needed.   Usage: close_window.py WINDOW_ID"""
import sys

from client_message import send

sys.exit(0 if send(int(sys.argv[1], 0), "WM_PROTOCOLS", ["WM_DELETE_WINDOW"]) else 1)
