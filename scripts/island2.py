#!/usr/bin/env python3
"""Writes assets/scenes/parts/island2.json: the second island across the water, north of the first.

Its buildings are copies of the first island's last mine, igloo, penguin rock and ice dock (so a look
changed there comes here by running this again), placed in a new layout with new IDs, higher prices,
bigger igloos of blue ice, and their own upgrade panels. The crossing is sold by the first mine's
unlock zone, which stands at the bridge head on the first island and blocks the gap in its wall
until it is paid; buying it shows the bridge and the island.

  scripts/island2.py            # rewrite the part file
  scripts/island2.py --check    # exit 1 if the part file is not what this would write
"""
import copy
import json
import math
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "assets", "scenes")
OUT = os.path.join(SCENES, "parts", "island2.json")
# The registries find igloos and rocks among their own children, so those two kinds come in parts
# included there.
OUT_IGLOOS = os.path.join(SCENES, "parts", "island2-iglos.json")
OUT_ROCKS = os.path.join(SCENES, "parts", "island2-rocks.json")
LAND = "/Island2/Land"
IGLOO_ROOT = "/Iglos/Island2Iglos"
ROCK_ROOT = "/RocksDocks/Rocks/Island2Rocks"
DOCK_ROOT = "/Island2/Docks"
BRIDGE_X, BRIDGE_FROM, BRIDGE_TO = 0.0, 41.0, 51.0
# The igloos here are a size up, in blue ice.
IGLOO_SCALE = 1.3
BLUE_ICE = (0.62, 0.86, 0.97)

def ladder(first, n=14, rise=1.15):
    """Upgrade prices rising by a share each level, rounded to tens."""
    return [int(round(first * rise ** k / 10) * 10) for k in range(n)]


MINES = [
    # id, name, position, cost, speed costs, storage costs
    ("mine-4", "Mine4", [-9, 0, 62], 320, ladder(100, 24, 1.09), ladder(90, 24, 1.09)),
    ("mine-5", "Mine5", [9, 0, 82], 320, ladder(140, 24, 1.075), ladder(120, 24, 1.08)),
]
IGLOOS = [
    # id, name, position, price, type prices, group sizes by type
    ("iglo-4", "Iglo4", [9, 0, 64], 340, [0, 650, 850], [6, 7, 8]),
    ("iglo-5", "Iglo5", [-9, 0, 80], 480, [0, 750, 950], [6, 7, 8]),
]
ROCKS = [("rock-3", "Rock3", [-6, 0, 96], 650)]
DOCKS = [("dock-3", "Dock3", [11, 0, 97], 750)]


def load(name):
    with open(os.path.join(SCENES, name)) as f:
        return json.load(f)


def find(node, name):
    if isinstance(node, dict):
        if node.get("name") == name:
            return node
        for c in node.get("children", []):
            r = find(c, name)
            if r is not None:
                return r
    elif isinstance(node, list):
        for c in node:
            r = find(c, name)
            if r is not None:
                return r
    return None


def remap(node, old, new):
    """Every absolute reference under `old` now points under `new`."""
    text = json.dumps(node)
    text = re.sub(r'"' + re.escape(old) + r'(/[^"]*)?"', lambda m: '"' + new + (m.group(1) or "") + '"', text)
    return json.loads(text)


def comp(node, type_name):
    for c in node.get("components", []):
        if c.get("type") == type_name:
            return c
    raise KeyError(f"{node.get('name')} has no {type_name}")


def tint(node):
    """Blue ice for every block and dome part."""
    for c in node.get("components", []):
        if c.get("type") == "MeshRenderer" and isinstance(c.get("color"), str) and len(c["color"]) >= 7:
            h = c["color"]
            r, g, b = (int(h[i:i + 2], 16) / 255 for i in (1, 3, 5))
            # Light parts take the blue; dark ones (the fire, the door) keep their colour.
            if r + g + b > 2.2:
                r, g, b = (0.35 * x + 0.65 * t for x, t in zip((r, g, b), BLUE_ICE))
                c["color"] = "#%02X%02X%02X" % tuple(round(x * 255) for x in (r, g, b)) + h[7:]
    for ch in node.get("children", []):
        tint(ch)


def box(name, pos, size, color=None, scale=None):
    o = {"name": name, "position": pos, "components": [{"type": "BoxCollider", "size": size}]}
    if color:
        o["scale"] = scale
        o["components"] = [{"type": "MeshRenderer", "mesh": "box", "color": color, "castShadows": False}]
    return o


def disc(name, pos, scale, color):
    return {"name": name, "position": pos, "scale": scale,
            "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": color, "castShadows": False}]}


def land():
    floes = [(-1, 62), (-6, 80), (6, 80), (1, 94)]
    objs = []
    for i, (x, z) in enumerate(floes):
        objs.append(disc(f"Shallow{i}", [x, -0.34, z], [31, 0.02, 31], "#63B5DF"))
    for i, (x, z) in enumerate(floes):
        objs.append(disc(f"Rim{i}", [x, -0.53, z], [25.6, 1, 25.6], "#9ED5EF"))
    for i, (x, z) in enumerate(floes):
        objs.append(disc(f"Snow{i}", [x, -0.5, z], [24, 1, 24], "#EEF6FB"))
    planks = [box(f"Plank{i}", [BRIDGE_X, 0.02, BRIDGE_FROM - 1 + 1.2 * i], None, "#8A5A36", [3.2, 0.12, 1.0])
              for i in range(11)]
    rails = [box(f"Rail{s}", [BRIDGE_X + 1.7 * (1 if s == "E" else -1), 0.45, (BRIDGE_FROM + BRIDGE_TO) / 2], None,
                 "#6B4428", [0.18, 0.18, BRIDGE_TO - BRIDGE_FROM + 2]) for s in ("W", "E")]
    mid = (BRIDGE_FROM + BRIDGE_TO) / 2
    walls = {"name": "Bounds", "children": [
        box("West", [-19.5, 0.5, 77], [1, 1, 54]),
        box("East", [20.5, 0.5, 77], [1, 1, 54]),
        box("North", [0, 0.5, 104], [42, 1, 1]),
        box("SouthW", [-11.25, 0.5, BRIDGE_TO - 0.5], [19.5, 1, 1]),
        box("SouthE", [11.75, 0.5, BRIDGE_TO - 0.5], [18.5, 1, 1]),
        box("BridgeW", [BRIDGE_X - 2.1, 0.5, mid], [1, 1, BRIDGE_TO - BRIDGE_FROM + 1]),
        box("BridgeE", [BRIDGE_X + 2.1, 0.5, mid], [1, 1, BRIDGE_TO - BRIDGE_FROM + 1]),
    ]}
    # The way onto the island and off it, for visitors walking to the buildings here.
    way = {"name": "Way", "children": [{"name": "South", "position": [BRIDGE_X, 0, BRIDGE_FROM - 2.5]},
                                       {"name": "North", "position": [BRIDGE_X, 0, BRIDGE_TO + 1.5]}]}
    return objs, {"name": "Bridge", "children": planks + rails}, walls, way


def main():
    island = load("island.json")
    iglos = load("parts/iglos.json")
    rocks_docks = load("parts/rocks-docks.json")

    mine_src = find(island["objects"], "Mine3")
    panel_src = find(island["objects"], "MinePanel3")
    iglo_src = find(iglos["objects"], "Iglo3")
    iglo_panel_src = find(iglos["objects"], "IgloPanel3")
    rock_src = find(rocks_docks["objects"], "Rock1")
    dock_src = find(rocks_docks["objects"], "Dock1")
    onto = [f"{LAND}/Way/South", f"{LAND}/Way/North"]
    off = [f"{LAND}/Way/North", f"{LAND}/Way/South"]

    floes, bridge, walls, way = land()
    land_children = floes + [bridge, walls, way]
    panels = []
    crossing = None

    # The order each building opens the next: mine-4 (the crossing) opens the land with iglo-4's and
    # mine-5's zones; iglo-4 opens iglo-5, iglo-5 the rock, the rock the dock.
    opens = {"mine-4": None, "mine-5": None, "iglo-4": f"{IGLOO_ROOT}/Iglo5/Zone",
             "iglo-5": f"{ROCK_ROOT}/Rock3/Zone", "rock-3": f"{DOCK_ROOT}/Dock3/Zone", "dock-3": None}
    igloos, rocks, docks = [], [], []

    for n, (mid, name, pos, cost, speed, storage) in enumerate(MINES):
        m = remap(copy.deepcopy(mine_src), "/Reveal3/Mine3", f"{LAND}/{name}")
        panel = f"/Island2/UI/MinePanel{4 + n}"
        m = remap(m, "/UI/MinePanel3", panel)
        m["name"], m["position"] = name, pos
        c = comp(m, "IceMine")
        c.update({"ID": mid, "cost": cost, "speedCosts": speed, "storageCosts": storage})
        c.pop("thisObjectOpener", None)
        station = comp(find(m, "Station"), "UpgradeManagerIndividual")
        station["maxSpeed"] = station["maxStorage"] = len(speed) + 1
        zone = find(m, "Zone")
        if mid == "mine-4":
            # The crossing: the zone stands at the bridge head and closes the gap in the wall.
            m["children"].remove(zone)
            zone["position"] = [BRIDGE_X, 0, BRIDGE_FROM - 3.5]
            zone["children"].append(box("Gate", [0, 0.5, 3.5], [3.2, 1, 1]))
            board = find(zone, "Board")
            board["children"].append({"name": "What", "position": [0, 1.1, 0], "components": [
                {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [220, 40]},
                {"type": "Text", "text": "BRIDGE", "fontSize": 30, "color": "#0E3A5C"}]})
            # What lies across is told by the zone that sells it, so the sign goes with the zone.
            zone["children"].append({"name": "Soon", "position": [0, 2, -6.5], "components": [
                {"type": "Canvas", "renderMode": "worldSpace"},
                {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [300, 60]}],
                "children": [{"name": "Label", "components": [
                    {"type": "RectTransform", "anchoredPosition": [0, 0], "anchorMin": [0, 0], "anchorMax": [1, 1],
                     "sizeDelta": [0, 0]},
                    {"type": "Text", "text": "MORE TO COME", "fontSize": 34, "color": "#0E3A5C"}]}]})
            crossing = {"name": "Crossing", "active": False, "components": [{"type": "ObjectOpener"}],
                        "children": [zone]}
            c["_unlocker"] = "/Island2/Crossing/Zone"
            c["thisObjectOpener"] = LAND
        else:
            # Opened with the land, its zone shown at once.
            zone["active"] = True
        p = copy.deepcopy(panel_src)
        p["name"] = panel.rsplit("/", 1)[1]
        panels.append(p)
        land_children.append(m)

    for n, (iid, name, pos, price, types, groups) in enumerate(IGLOOS):
        g = remap(copy.deepcopy(iglo_src), "/Iglos/Iglo3", f"{IGLOO_ROOT}/{name}")
        panel = f"/Island2/UI/IgloPanel{4 + n}"
        g = remap(g, "/Iglos/UI/IgloPanel3", panel)
        g["name"], g["position"], g["scale"] = name, pos, [IGLOO_SCALE] * 3
        c = comp(g, "Iglo")
        c.update({"ID": iid, "igloOpenCost": price, "remainingCost": price})
        for t, cost in zip(c["igloTypes"], types):
            t["cost"] = cost
        if opens[iid]:
            c["thisObjectOpener"] = opens[iid]
        else:
            c.pop("thisObjectOpener", None)
        v = comp(find(g, "Visitors"), "IgloAiManager")
        v["maxCustomerCountByLevel"] = groups
        v["waypoints"] = onto + v["waypoints"]
        v["leaveWaypoints"] = v["leaveWaypoints"] + off
        seats = find(g, "Visitors")
        have = [ch for ch in seats["children"] if ch["name"].startswith("Seat")]
        # Room for the biggest group: more seats round the fire.
        need = max(groups)
        for ch in have:
            seats["children"].remove(ch)
        new = []
        for k in range(need):
            # From the door's right round the back to its left, each facing the fire.
            a = -45 + 270 * k / (need - 1)
            turn = (-(a + 90) + 180) % 360 - 180
            new.append({"name": f"Seat{k}", "position": [round(math.cos(math.radians(a)), 3), 0.05,
                                                         round(math.sin(math.radians(a)) + 0.1, 3)],
                        "rotation": [0, round(turn, 1), 0], "components": [{"type": "SitPoint"}]})
        seats["children"] = new + seats["children"]
        v["sitPoints"] = [f"./Seat{k}" for k in range(need)]
        tint(find(g, "Hidden"))
        if iid != "iglo-4":
            find(g, "Zone")["active"] = False
        p = copy.deepcopy(iglo_panel_src)
        p["name"] = panel.rsplit("/", 1)[1]
        panels.append(p)
        igloos.append(g)

    for (bid, name, pos, price), src, old, cost_key, kind, into, at in (
            [(r, rock_src, "/RocksDocks/Rocks/Rock1", "penguinRockOpenCost", "PenguinRock", rocks, ROCK_ROOT)
             for r in ROCKS] +
            [(d, dock_src, "/RocksDocks/Docks/Dock1", "IceDockOpenCost", "IceDock", docks, DOCK_ROOT)
             for d in DOCKS]):
        b = remap(copy.deepcopy(src), old, f"{at}/{name}")
        b["name"], b["position"] = name, pos
        c = comp(b, kind)
        c.update({"ID": bid, cost_key: price, "remainingCost": price})
        if opens[bid]:
            c["thisObjectOpener"] = opens[bid]
        else:
            c.pop("thisObjectOpener", None)
        vis = find(b, "Visitors")
        v = vis["components"][0]
        v["waypoints" if kind == "PenguinRock" else "customerArrivePoints"] = onto + v.get(
            "waypoints" if kind == "PenguinRock" else "customerArrivePoints", [])
        v["leaveWaypoints"] = v["leaveWaypoints"] + off
        if "customerLeavePoints" in v:
            v["customerLeavePoints"] = v["customerLeavePoints"] + off
        find(b, "Zone")["active"] = False
        into.append(b)

    ui = {"name": "UI", "components": [{"type": "Canvas", "sortingOrder": 1}], "children": panels}
    root = {"name": "Island2", "children": [
        crossing,
        {"name": "Land", "active": False, "components": [{"type": "ObjectOpener", "_objectOpener": [
            f"{IGLOO_ROOT}/Iglo4/Zone"]}], "children": land_children},
        {"name": "Docks", "children": docks},
        ui]}
    note = "Written by scripts/island2.py from the first island's buildings; edit that script, not this file."
    files = [(OUT, {"//": note + " Included by island.json.", "objects": [root]}),
             (OUT_IGLOOS, {"//": note + " Included under /Iglos.", "objects": [
                 {"name": IGLOO_ROOT.rsplit("/", 1)[1], "children": igloos}]}),
             (OUT_ROCKS, {"//": note + " Included under /RocksDocks/Rocks.", "objects": [
                 {"name": ROCK_ROOT.rsplit("/", 1)[1], "children": rocks}]})]
    stale = []
    for path, doc in files:
        text = json.dumps(doc, indent=1) + "\n"
        if "--check" in sys.argv[1:]:
            try:
                with open(path) as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                stale.append(path)
            continue
        with open(path, "w") as f:
            f.write(text)
        print(f"wrote {path}")
    if stale:
        sys.exit(f"not what scripts/island2.py writes (run it): {', '.join(stale)}")


if __name__ == "__main__":
    main()
