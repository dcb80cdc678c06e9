"""Asks the window manager to add a state to a window or to take it away (_NET_WM_STATE), as a pager does.
   Usage: net_wm_state.py WINDOW_ID add|remove STATE   (STATE: an atom's name, _NET_WM_STATE_SKIP_PAGER)"""
import sys

from client_message import send

if len(sys.argv) != 4 or sys.argv[2] not in ("add", "remove"):
    sys.exit(__doc__)
# Action, state, no second state, and a pager as the source: the request of a person's tool.
data = [1 if sys.argv[2] == "add" else 0, sys.argv[3], 0, 2]
sys.exit(0 if send(int(sys.argv[1], 0), "_NET_WM_STATE", data, to_root=True) else 1)
