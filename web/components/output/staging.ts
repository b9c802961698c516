// The stage a login screen stands on: older text hidden behind it, its sky behind the view.

/** The sky when the staged element gives no background of its own. */
export const DEFAULT_STAGE_SKY = '#0d0d14';
const TRANSPARENT = /^(transparent|rgba\(0, 0, 0, 0\))$/;

function stagedElement(block: HTMLElement): HTMLElement {
  if (block.classList.contains('qmscr')) return block;
  return block.querySelector<HTMLElement>('.lamplight') ?? block;
}

function skyOf(element: HTMLElement): string {
  const inline = element.style.background || element.style.backgroundColor;
  if (inline) return inline;
  const computed = element.ownerDocument.defaultView?.getComputedStyle(element).backgroundColor ?? '';
  return computed && !TRANSPARENT.test(computed) ? computed : DEFAULT_STAGE_SKY;
}

export class Stage {
  active = false;
  private prompt: HTMLElement | null = null;

  constructor(
    private readonly wrap: HTMLElement,
    private readonly lines: HTMLElement,
  ) {}

  begin(block: HTMLElement): void {
    const staged = stagedElement(block);
    this.wrap.style.setProperty('--stage-sky', skyOf(staged));
    block.classList.add('on-stage');
    staged.classList.add('on-stage');
    const chunk = block.parentElement;
    if (chunk?.parentElement === this.lines) {
      for (let line = block.previousElementSibling; line; line = line.previousElementSibling) line.classList.add('before-stage');
      for (let older = chunk.previousElementSibling; older; older = older.previousElementSibling) older.classList.add('before-stage');
    }
    this.active = true;
    this.wrap.classList.add('staging');
  }

  /** The staged prompt, whose left padding new lines take as their indent. */
  join(element: HTMLElement): void {
    if (!this.active) return;
    element.classList.add('on-stage');
    this.prompt = element;
  }

  end(): void {
    if (!this.active) return;
    this.copyIndent();
    this.active = false;
    this.prompt = null;
    this.wrap.classList.remove('staging');
    for (const marked of this.lines.querySelectorAll('.before-stage')) marked.classList.remove('before-stage');
  }

  copyIndent(): void {
    if (this.active) this.lines.style.setProperty('--stage-indent', this.prompt?.style.paddingLeft || '0px');
  }
}
