// A tab's zone backdrop: the messages it keeps, when the layer is wanted, and the layer's life.
// The drawing module is loaded on first use; a failed load is tried again on the next refresh.
import type { ConnectionStatus, JsonValue, TerminalSize } from '../connection/connection-types';
import { isGameProfile, type MudProfile } from '../profiles/profiles';
import type { BackdropSide } from './screen-side';
import type { BackdropModule, BackdropRoom, BackgroundLayerApi } from './backdrop-types';

export const BACKGROUND_SUPPORT = 'Dovetide.Background 1';
/** Narrower terminals leave no room beside the text for a picture. */
export const MIN_BACKDROP_COLUMNS = 76;

type JsonObject = { readonly [key: string]: JsonValue };

/** What the backdrop needs of its tab. */
export interface BackdropHost {
  readonly profileId: string;
  readonly status: ConnectionStatus;
  readonly store: {
    lookup(profileId: string, characterId: null): { profile: MudProfile } | null;
    /** The setting is on and the theme is dark. */
    readonly zoneBackgrounds: boolean;
  };
  readonly connection: { readonly size: TerminalSize };
  /** "Dovetide.Background 1" is announced on this connection. */
  bgListed: boolean;
  readonly session: { addSupports(list: readonly string[]): void } | null;
}

/** The output view's part the layer lives in. */
export interface BackdropOutput<E = unknown> {
  readonly backdrop: E;
  readonly fontFamily: string;
}

export interface TabBackdropOptions<E = unknown> {
  load: () => Promise<BackdropModule<E>>;
  /** The tab's output view, once it is mounted. */
  output: () => BackdropOutput<E> | null;
  /** The reduced-motion preference. */
  still: () => boolean;
}

const isObject = (value: JsonValue | undefined): value is JsonObject =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** A "Room" message as the layer takes it, or null when its area or room number is unusable. */
export function backdropRoom(value: JsonObject): BackdropRoom | null {
  const { area, vnum, title, how } = value;
  if (typeof area !== 'string' || typeof vnum !== 'number') return null;
  return {
    area,
    vnum,
    title: typeof title === 'string' ? title : '',
    how: typeof how === 'string' ? how : 'walk',
    out: value.out !== false,
    water: value.water === true,
    deep: value.deep === true,
  };
}

export class TabBackdrop<E = unknown> implements BackdropSide {
  bgSky: JsonObject | null = null;
  bgDream: JsonObject | null = null;
  bgRoom: BackdropRoom | null = null;
  bg: BackgroundLayerApi | null = null;
  private module: BackdropModule<E> | null = null;
  private loading: Promise<void> | null = null;
  private dropped = false;
  /** The layer could not be made here (no canvas, no worker): the tab goes on without one. */
  private broken = false;

  constructor(
    private readonly tab: BackdropHost,
    private readonly options: TabBackdropOptions<E>,
  ) {}

  get backgroundsHere(): boolean {
    const profile = this.tab.store.lookup(this.tab.profileId, null)?.profile;
    return profile !== undefined && isGameProfile(profile) && this.tab.store.zoneBackgrounds;
  }

  get backgroundWanted(): boolean {
    return (
      this.backgroundsHere &&
      this.tab.connection.size.cols >= MIN_BACKDROP_COLUMNS &&
      this.options.output() !== null &&
      this.bgRoom !== null
    );
  }

  refreshBackground(): void {
    const tab = this.tab;
    const here = this.backgroundsHere;
    if (!tab.bgListed && here && tab.status === 'connected' && tab.session) {
      tab.session.addSupports([BACKGROUND_SUPPORT]);
      tab.bgListed = true;
    }
    if (this.backgroundWanted) {
      if (!this.bg) this.startBackground();
    } else if (this.bgRoom !== null || !here || tab.connection.size.cols < MIN_BACKDROP_COLUMNS) {
      this.destroyLayer();
    }
  }

  /** A "Dovetide.Background." message, by the last part of its name. */
  background(kind: string, value: JsonValue): void {
    if (!isObject(value)) return;
    if (kind === 'Sky') this.bgSky = value;
    else if (kind === 'Dream') this.bgDream = value;
    else if (kind === 'Room') {
      const room = backdropRoom(value);
      if (!room) return;
      this.bgRoom = room;
    } else return;
    this.refreshBackground();
    this.feedBackground(kind);
  }

  feedBackground(kind: string): void {
    const layer = this.bg;
    if (!layer) return;
    if (kind === 'Sky' && this.bgSky) {
      const { hour, sun, sky, snow } = this.bgSky;
      layer.sky(Number(hour), String(sun), String(sky), snow === true);
    } else if (kind === 'Dream' && this.bgDream) {
      layer.dream(String(this.bgDream.type), Number(this.bgDream.strength));
    } else if (kind === 'Room' && this.bgRoom) layer.roomIn(this.bgRoom);
  }

  startBackground(): void {
    if (this.module) {
      this.createLayer(this.module);
      return;
    }
    this.loading ??= this.options.load().then(
      (module) => {
        this.module = module;
        this.createLayer(module);
      },
      () => {
        this.loading = null;
      },
    );
  }

  private createLayer(module: BackdropModule<E>): void {
    const output = this.options.output();
    if (this.dropped || this.broken || this.bg || !output || !this.backgroundWanted) return;
    try {
      this.bg = module.createLayer(output.backdrop, { still: this.options.still(), font: () => output.fontFamily });
    } catch (error) {
      // The picture is decoration: without it the text runs on as before.
      this.broken = true;
      console.error("Couldn't start the zone backdrop", error);
      return;
    }
    this.feedBackground('Sky');
    this.feedBackground('Dream');
    if (this.bgRoom) this.bg.roomIn({ ...this.bgRoom, how: 'login' });
  }

  /** The connection ended: the layer fades to its bare sky and the room is forgotten. */
  quit(): void {
    this.bg?.quit();
    this.bgRoom = null;
  }

  dropBackground(): void {
    this.dropped = true;
    this.destroyLayer();
  }

  private destroyLayer(): void {
    this.bg?.destroy();
    this.bg = null;
  }
}
